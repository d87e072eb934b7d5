#pragma once
// Runs korva-devsim for a test and reads the endpoints it prints ("tcp: HOST:PORT",
// "pty: PATH").

#include "ChildProcess.h"
#include "ModbusTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace modbus_test {

class DevsimProcess : public ChildProcess {
public:
    explicit DevsimProcess(const QStringList& arguments)
        : ChildProcess(QStringLiteral(KORVA_PROGRAM_DIR "/korva-devsim"), arguments)
    {
    }

    // What the simulator printed after "NAME: "; empty when it never did.
    QString Endpoint(const QString& name)
    {
        return WaitForLine(QRegularExpression(QStringLiteral("^%1: (.+)$").arg(name)));
    }

    QString TcpPort() { return Endpoint(QStringLiteral("tcp")).section(u':', -1); }
    // Client settings for the simulator's TCP side.
    ComSettings TcpSettings() { return LoopbackTcpSettings(TcpPort()); }

    // A simulated device on loopback TCP: "--tcp 127.0.0.1:<port>" before `options`. Port "0"
    // picks a free one; another reuses the port of an earlier device. The test fails when the
    // simulator never prints its port.
    static std::unique_ptr<DevsimProcess> StartTcp(const QStringList& options, const QString& port = QStringLiteral("0"))
    {
        auto devsim = std::make_unique<DevsimProcess>(QStringList{QStringLiteral("--tcp"), QStringLiteral("127.0.0.1:") + port} + options);
        EXPECT_FALSE(devsim->TcpPort().isEmpty()) << devsim->Output().toStdString();
        return devsim;
    }
};

} // namespace modbus_test
