#pragma once
// The main window's parameter set seen as a document: where its values came from (a model's
// defaults, a configuration file, a device) and whether they were changed since they were last
// read, opened, saved or written. The window asks before an action would drop such values, and
// shows the origin and a modified mark in its title.
//
// A change is found by comparing the set's register words with those it held at the last read,
// open, save or write: a value put back by hand is no change, and a change made by any route
// (an editor, a command) counts.

#include <QString>

#include <cstdint>
#include <vector>

class CDevInterface;

class CSetDocument {
public:
    enum class Origin { Defaults, File, Device };

    // A new set at its model's defaults: nothing in it came from anywhere.
    void StartNew(const CDevInterface& set);
    // `set` now holds what the file at `path` holds: just opened, or just saved there.
    void TakeFile(const CDevInterface& set, const QString& path);
    // `set` now holds what `device` holds: just read from it, or written to it completely.
    void TakeDevice(const CDevInterface& set, const QString& device);

    Origin GetOrigin() const { return m_origin; }
    // The file's path or the device's name; empty for defaults.
    const QString& GetSource() const { return m_source; }

    // `set` differs from what it held when it was last read, opened, saved or written.
    bool IsModified(const CDevInterface& set) const;
    // Replacing `set` would lose values the user cannot get back by choosing the model again:
    // values from a file or a device, or edits.
    bool HoldsValues(const CDevInterface& set) const;

    // The window title around `base` (the program's name and version): the file's name or the
    // device first, then the modified mark's place ("[*]").
    QString WindowTitle(const QString& base) const;

private:
    void Take(const CDevInterface& set, Origin origin, const QString& source);

    Origin m_origin = Origin::Defaults;
    QString m_source;
    std::uint16_t m_modelCode = 0;
    std::uint32_t m_firmware = 0;
    std::vector<std::uint16_t> m_words;
};
