#pragma once
// What several korva-cli commands share: the display language, and configuration files and
// their checks, with their failures sorted into the tool's exit codes.

#include "CCommandLine.h"

#include <QString>

#include <memory>

class CDevInterface;

// The option every command takes.
inline constexpr CCommandLine::KnownOption kLanguageOption{"--lang", true};

// The FILE of -o that stands for standard output.
inline const QString kStandardOutput = QStringLiteral("-");

// Loads the language file of --lang, or the display language the program stored last. When it
// cannot be read, warns on standard error and goes on with English.lng (or Japanese.lng);
// throws CCommandFailure (ExitFile) only when no language file can be read at all.
void LoadLanguageOf(const CCommandLine& line);

// LoadConfigurationFile; its error, after the file's name, as ExitFile.
std::shared_ptr<CDevInterface> LoadSet(const QString& path);
// SaveConfigurationFile (a regular file is replaced only once the new one is complete; "-" is
// standard output); its error as ExitFile.
void SaveSet(const CDevInterface& set, const QString& path);
// CheckParameterValues, as before every write; its error as ExitRejected.
void CheckValues(const CDevInterface& set);
// CheckConsistency, as before every save and write of the program; its error as ExitRejected.
void CheckSet(const CDevInterface& set);

// "FILE: message".
QString FileMessage(const QString& path, const QString& message);

// The value of a required option; CUsageError when it is missing or empty.
QString RequiredValue(const CCommandLine& line, const QString& option, const QString& what);

// The seconds of --timeout for a discovery (default 3, above 0 and up to 3600); CUsageError
// otherwise.
double DiscoveryTimeoutOf(const CCommandLine& line);
