#pragma once
// Starts the configuration program as a user would (offscreen, with a settings profile of the
// test's own and its diagnostic trace on standard error) and collects the trace until a line
// shows up; then ends the program, which would otherwise run until its window is closed.

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QString>

namespace app_test {

class ProgramTrace {
public:
    // `configHome` becomes the program's XDG_CONFIG_HOME (and home).
    ProgramTrace(const QString& program, const QString& configHome) : m_program(program), m_home(configHome) {}

    // Stores `language` as the display language in the profile named `profileName` (the file
    // TORVEN/<profileName>.conf below the config home).
    void StoreLanguage(const QString& profileName, const QString& language) const
    {
        QSettings(QDir(m_home).filePath(QStringLiteral("TORVEN/%1.conf").arg(profileName)), QSettings::IniFormat)
            .setValue(QStringLiteral("Settings/DisplayLanguage"), language);
    }

    // Sets `name` to `value` in the program's environment, over what the runs set themselves
    // (QT_QPA_PLATFORM with an offscreen screen of the test's own, say).
    void SetEnvironment(const QString& name, const QString& value) { m_extra.insert(name, value); }

    // Runs the program until its trace holds a match of `until` or `limitMs` passed; returns the
    // trace up to then.
    QString RunUntil(const QRegularExpression& until, int limitMs = 60000) const
    {
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), m_home);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home);
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("KORVA_TRACE"), QStringLiteral("1"));
        environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        environment.remove(QStringLiteral("LC_ALL"));
        environment.remove(QStringLiteral("LC_MESSAGES"));
        environment.insert(m_extra);
        program.setProcessEnvironment(environment);
        program.start(m_program, {});
        if (!program.waitForStarted())
            return {};
        QString trace;
        QDeadlineTimer deadline(limitMs);
        while (!until.match(trace).hasMatch() && !deadline.hasExpired() && program.state() == QProcess::Running) {
            program.waitForReadyRead(100);
            trace += QString::fromUtf8(program.readAllStandardError());
        }
        program.kill();
        program.waitForFinished();
        return trace + QString::fromUtf8(program.readAllStandardError());
    }

private:
    QString m_program;
    QString m_home;
    QProcessEnvironment m_extra;
};

} // namespace app_test
