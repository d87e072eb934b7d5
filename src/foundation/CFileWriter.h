#pragma once
// Puts a saved file's bytes where the user pointed, without breaking what is there:
//  - a symbolic link is followed, and the file it names is replaced, atomically, in that
//    file's own directory: the link stays a link;
//  - a regular file is replaced atomically (a new file beside it, synced, renamed over it), so
//    the old contents survive any failure, and it keeps its mode and, where allowed, its owner;
//  - a regular file with several hard links is rewritten in place, since a rename would part
//    it from its other names; its room is reserved first, so a full disk is found before a byte
//    of the old contents is overwritten;
//  - anything that is not a regular file (a terminal, a pipe, standard output, a device) is
//    written directly: it cannot be renamed over, and must not be replaced by a file.
//
// Every failure throws CPrivateException "<path>: <system reason>" with the path as given.

#include <QString>

#include <cstdint>
#include <span>

class CFileWriter {
public:
    explicit CFileWriter(const QString& path) : m_path(path) {}

    void Write(std::span<const std::uint8_t> bytes) const;

private:
    [[noreturn]] void Fail(int systemError) const;
    void WriteDirectly(const QByteArray& target, std::span<const std::uint8_t> bytes) const;
    void RewriteInPlace(const QByteArray& target, std::span<const std::uint8_t> bytes) const;
    void ReplaceAtomically(const QByteArray& target, std::span<const std::uint8_t> bytes) const;
    // The file `m_path` finally names, through any chain of symbolic links.
    QByteArray FollowLinks() const;

    QString m_path;
};
