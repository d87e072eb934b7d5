// Saves a configuration file or the settings profile over and over, for the kill test
// (kill_saves.sh): a process killed at any moment of a save must leave the complete old or the
// complete new file.
//
//   save_loop config FILE [a|b]     without a|b: save a, b, a, b ... until killed
//   save_loop settings [a|b]        the same with the profile (XDG_CONFIG_HOME/TORVEN/KORVA.conf)
//
// With a|b it saves that content once, so that the test has the two files to compare with.

#include "app/ConfigurationFile.h"
#include "modbus/ComSettings.h"
#include "model/CDevInterface.h"
#include "model/CDevType.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// The two contents differ in size too, so that a file cut short can never pass for the other.
std::unique_ptr<CDevInterface> ConfigurationOf(char which)
{
    auto set = CDevType::CreateFor(6014, 0x10000, ModelUse::Configuration);
    set->GetParameter(u"tag").SetText(which == 'a' ? QStringLiteral("pump-a") : QStringLiteral("compressor-house-b"));
    return set;
}

// The communication settings, the larger of the two groups; each save writes the whole profile.
void SaveSettingsOf(char which)
{
    ComSettings communication;
    communication.Mode = which == 'a' ? ComSettings::ModeSerial : ComSettings::ModeTcp;
    communication.ServerAddress = which == 'a' ? QStringLiteral("127.0.0.1") : QStringLiteral("127.0.0.200");
    communication.COMPortName = which == 'a' ? QStringLiteral("/dev/ttyS0") : QStringLiteral("/dev/serial/by-id/usb-adapter-if00");
    communication.SaveComSettings();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("TORVEN"));
    QCoreApplication::setApplicationName(QStringLiteral("KORVA"));
    const bool config = argc >= 3 && std::strcmp(argv[1], "config") == 0;
    const bool settings = argc >= 2 && std::strcmp(argv[1], "settings") == 0;
    if (!config && !settings) {
        std::fputs("usage: save_loop config FILE [a|b] | save_loop settings [a|b]\n", stderr);
        return 2;
    }
    const char* once = argc > (config ? 3 : 2) ? argv[config ? 3 : 2] : nullptr;
    const QString path = config ? QString::fromLocal8Bit(argv[2]) : QString();
    auto save = [&](char which) {
        if (config)
            SaveConfigurationFile(*ConfigurationOf(which), path);
        else
            SaveSettingsOf(which);
    };
    if (once) {
        save(once[0]);
        return 0;
    }
    for (char which = 'a';; which = which == 'a' ? 'b' : 'a')
        save(which);
}
