/*
 * Wraps the app library's language loading, configuration-file loading, saving and checking, and
 * the reading of some options, so that each failure leaves as a CCommandFailure carrying the
 * tool's exit code (ExitFile for file trouble, ExitRejected for refused values or an inconsistent
 * set) or as a CUsageError for a bad option. The functions keep no state of their own; each
 * command calls the ones it needs.
 */
#include "CommandSupport.h"

#include "CCommandFailure.h"
#include "ConsoleOutput.h"

#include "app/CAppSettings.h"
#include "app/ConfigurationFile.h"
#include "app/DisplayLanguage.h"
#include "app/ParameterValueCheck.h"
#include "foundation/CException.h"
#include "foundation/CPrivateException.h"
#include "model/CDevInterface.h"

void LoadLanguageOf(const CCommandLine& line)
{
    // An explicit --lang wins; an absent or empty value falls back to the language file stored in
    // the program's settings.
    QString file = line.Value(QString::fromLatin1(kLanguageOption.name));
    if (file.isEmpty()) {
        CAppSettings settings;
        settings.LoadSettings();
        file = settings.GetLanguageFile();
    }
    // An empty failure means the requested file loaded; otherwise loadedFile names the fallback
    // that did load, or is empty when none could.
    const DisplayLanguageLoad load = LoadDisplayLanguageOrFallback(file);
    if (load.failure.isEmpty())
        return;
    if (load.loadedFile.isEmpty())
        throw CCommandFailure(ExitFile, load.failure);
    // The command goes on in the fallback's language: a missing language file must not stop
    // every command.
    PrintError(load.failure + u'\n' + CPrivateException::ComposeMessage("cli.langfallback", {load.loadedFile}) + u'\n');
}

std::shared_ptr<CDevInterface> LoadSet(const QString& path)
{
    try {
        return LoadConfigurationFile(path);
    } catch (const CException& error) {
        // The load error is prefixed with the path through FileMessage, so "a.cfg" gives "a.cfg:
        // <error text>".
        throw CCommandFailure(ExitFile, FileMessage(path, error.ErrorText()));
    }
}

void SaveSet(const CDevInterface& set, const QString& path)
{
    try {
        // The save writes into anything that is not a regular file, standard output included.
        SaveConfigurationFile(set, path == kStandardOutput ? QStringLiteral("/dev/stdout") : path);
    } catch (const CException& error) {
        // The save's own errors already name the file.
        throw CCommandFailure(ExitFile, error.ErrorText());
    }
}

void CheckValues(const CDevInterface& set)
{
    try {
        CheckParameterValues(set);
    } catch (const CException& error) {
        throw CCommandFailure(ExitRejected, error.ErrorText());
    }
}

QString FileMessage(const QString& path, const QString& message)
{
    return QStringLiteral("%1: %2").arg(path, message);
}

void CheckSet(const CDevInterface& set)
{
    try {
        set.CheckConsistency();
    } catch (const CException& error) {
        throw CCommandFailure(ExitRejected, error.ErrorText());
    }
}

QString RequiredValue(const CCommandLine& line, const QString& option, const QString& what)
{
    const QString value = line.Value(option);
    if (value.isEmpty())
        throw CUsageError(QStringLiteral("%1 needs %2 %3").arg(line.Command(), option, what));
    return value;
}

double DiscoveryTimeoutOf(const CCommandLine& line)
{
    constexpr double kDefaultTimeout = 3.0;
    constexpr double kLongestTimeout = 3600.0;
    if (!line.Has(QStringLiteral("--timeout")))
        return kDefaultTimeout;
    bool ok = false;
    const double seconds = line.Value(QStringLiteral("--timeout")).toDouble(&ok);
    // The negated comparison also refuses NaN; "0", "-1" and "3600.5" are refused, "0.5" and
    // "3600" are accepted.
    if (!ok || !(seconds > 0) || seconds > kLongestTimeout)
        throw CUsageError(QStringLiteral("--timeout takes a number of seconds above 0, up to 3600"));
    return seconds;
}
