// Modbus exchanges with the device simulator, measured in one run:
//  - the round trip of one request from our client over TCP loopback (and over RTU on a
//    pseudo-terminal), beside the same requests from a libmodbus client against the same
//    simulator;
//  - a read of every parameter of each configurable model, one request per parameter as the
//    read command makes them, over TCP and over RTU; the RTU runs report the floor that the
//    quiet time after each answer (120000 / baud + 1 ms) sets, and their ratio to it;
//  - the TCP round trip with the traffic log recording (no window reading it) beside the same
//    round trip with it off, alternated request by request so that both see the same load;
//    x_off is their ratio (goal: at most 1.03);
//  - the traffic log after 1,000,000 recorded frames: the ring's bytes against its bound, and
//    how much the process grew.
//
// libmodbus is loaded at run time (libmodbus5, from libmodbus-dev); without it those runs are
// skipped. Every address handed to it is checked by the network guard first.

#include "foundation/CNetworkGuard.h"
#include "modbus/CModbusInterface.h"
#include "modbus/CModbusRtuTransport.h"
#include "modbus/CTrafficRecorder.h"
#include "modbus/ComSettings.h"
#include "model/CDevInterface.h"
#include "model/CDevType.h"

#include <arpa/inet.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

constexpr std::int32_t kBaud = 38400;

// One korva-devsim process serving TCP and a pseudo-terminal; ended with SIGTERM.
class Simulator {
public:
    explicit Simulator(std::uint16_t modelCode, const std::string& firmware)
    {
        int out[2];
        if (::pipe(out) != 0)
            throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        const std::string program = KORVA_PROGRAM_DIR "/korva-devsim";
        const std::string code = std::to_string(modelCode);
        std::vector<const char*> argv = {program.c_str(), "--tcp", "127.0.0.1:0", "--pty", "--code", code.c_str(),
                                         "--firmware", firmware.c_str(), nullptr};
        if (posix_spawn(&m_pid, program.c_str(), &actions, nullptr, const_cast<char**>(argv.data()), environ) != 0)
            throw std::runtime_error("cannot start " + program);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        std::unique_ptr<FILE, decltype(&::fclose)> lines(::fdopen(out[0], "r"), &::fclose);
        char line[512];
        while ((m_port.empty() || m_pty.empty()) && std::fgets(line, sizeof line, lines.get())) {
            std::string text(line);
            text.erase(text.find_last_not_of("\r\n") + 1);
            if (text.rfind("tcp: ", 0) == 0)
                m_port = text.substr(text.rfind(':') + 1);
            else if (text.rfind("pty: ", 0) == 0)
                m_pty = text.substr(5);
        }
        if (m_port.empty() || m_pty.empty())
            throw std::runtime_error("korva-devsim did not name its endpoints");
    }
    ~Simulator()
    {
        ::kill(m_pid, SIGTERM);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
    }
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    const std::string& Port() const { return m_port; }
    const std::string& Pty() const { return m_pty; }

private:
    pid_t m_pid = 0;
    std::string m_port;
    std::string m_pty;
};

Simulator& SimulatorFor(std::uint16_t modelCode, std::uint32_t firmware)
{
    static std::map<std::uint16_t, std::unique_ptr<Simulator>> running;
    auto& slot = running[modelCode];
    if (!slot)
        slot = std::make_unique<Simulator>(modelCode, std::to_string(firmware >> 16) + "." + std::to_string(firmware & 0xFFFF));
    return *slot;
}

void OpenClient(CModbusInterface& client, const Simulator& simulator, bool serial)
{
    ComSettings settings;
    settings.Address = 1;
    if (serial) {
        settings.Mode = ComSettings::ModeSerial;
        settings.COMPortName = QString::fromStdString(simulator.Pty());
        settings.Baudrate = 5; // 38400 bit/s
    } else {
        settings.Mode = ComSettings::ModeTcp;
        settings.ServerAddress = QStringLiteral("127.0.0.1");
        settings.ServicePort = QString::fromStdString(simulator.Port());
    }
    client.SetComSettings(settings);
    client.Open();
}

// The few libmodbus calls used here, resolved from libmodbus.so.5.
struct Libmodbus {
    using New = void* (*)(const char*, int);
    using NewRtu = void* (*)(const char*, int, char, int, int);
    using Connect = int (*)(void*);
    using SetSlave = int (*)(void*, int);
    using ReadRegisters = int (*)(void*, int, int, std::uint16_t*);
    using Release = void (*)(void*);

    static const Libmodbus* Load()
    {
        static const std::unique_ptr<Libmodbus> library = []() -> std::unique_ptr<Libmodbus> {
            void* handle = ::dlopen("libmodbus.so.5", RTLD_NOW | RTLD_LOCAL);
            if (!handle)
                return nullptr;
            auto lib = std::make_unique<Libmodbus>();
            lib->newTcp = reinterpret_cast<New>(::dlsym(handle, "modbus_new_tcp"));
            lib->newRtu = reinterpret_cast<NewRtu>(::dlsym(handle, "modbus_new_rtu"));
            lib->connect = reinterpret_cast<Connect>(::dlsym(handle, "modbus_connect"));
            lib->setSlave = reinterpret_cast<SetSlave>(::dlsym(handle, "modbus_set_slave"));
            lib->readRegisters = reinterpret_cast<ReadRegisters>(::dlsym(handle, "modbus_read_registers"));
            lib->close = reinterpret_cast<Release>(::dlsym(handle, "modbus_close"));
            lib->free = reinterpret_cast<Release>(::dlsym(handle, "modbus_free"));
            if (!lib->newTcp || !lib->newRtu || !lib->connect || !lib->setSlave || !lib->readRegisters || !lib->close || !lib->free)
                return nullptr;
            return lib;
        }();
        return library.get();
    }

    New newTcp = nullptr;
    NewRtu newRtu = nullptr;
    Connect connect = nullptr;
    SetSlave setSlave = nullptr;
    ReadRegisters readRegisters = nullptr;
    Release close = nullptr;
    Release free = nullptr;
};

// A libmodbus context, connected, freed at the end of the scope.
class LibmodbusClient {
public:
    LibmodbusClient(const Libmodbus& lib, const Simulator& simulator, bool serial) : m_lib(lib)
    {
        if (serial) {
            m_context = lib.newRtu(simulator.Pty().c_str(), kBaud, 'N', 8, 1);
        } else {
            // libmodbus connects by itself: the guard sees the destination first.
            sockaddr_in destination{};
            destination.sin_family = AF_INET;
            destination.sin_port = htons(static_cast<std::uint16_t>(std::stoi(simulator.Port())));
            ::inet_pton(AF_INET, "127.0.0.1", &destination.sin_addr);
            CNetworkGuard::CheckDestination(reinterpret_cast<const sockaddr*>(&destination), sizeof destination);
            m_context = lib.newTcp("127.0.0.1", std::stoi(simulator.Port()));
        }
        if (!m_context || lib.setSlave(m_context, 1) != 0 || lib.connect(m_context) != 0)
            throw std::runtime_error("libmodbus cannot connect");
    }
    ~LibmodbusClient()
    {
        if (m_context) {
            m_lib.close(m_context);
            m_lib.free(m_context);
        }
    }
    LibmodbusClient(const LibmodbusClient&) = delete;
    LibmodbusClient& operator=(const LibmodbusClient&) = delete;

    void Read(int address, int count, std::uint16_t* values)
    {
        if (m_lib.readRegisters(m_context, address, count, values) != count)
            throw std::runtime_error("libmodbus read failed");
    }

private:
    const Libmodbus& m_lib;
    void* m_context = nullptr;
};

// The first configurable model serves the round trips.
const DevTypeEntry& RoundTripModel()
{
    return CDevType::Entries()[static_cast<std::size_t>(CDevType::OfferedRows()[0])];
}

void RoundTripKorva(benchmark::State& state, bool serial)
{
    Simulator& simulator = SimulatorFor(RoundTripModel().modelCode, 0x10000);
    CModbusInterface client;
    OpenClient(client, simulator, serial);
    std::vector<std::uint16_t> values(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        client.ReadHoldingRegisters(9600, static_cast<std::uint16_t>(values.size()), values);
    state.SetItemsProcessed(state.iterations());
}

void RoundTripLibmodbus(benchmark::State& state, bool serial)
{
    const Libmodbus* lib = Libmodbus::Load();
    if (!lib) {
        state.SkipWithError("libmodbus.so.5 is not installed (apt-get install libmodbus-dev)");
        return;
    }
    Simulator& simulator = SimulatorFor(RoundTripModel().modelCode, 0x10000);
    LibmodbusClient client(*lib, simulator, serial);
    std::vector<std::uint16_t> values(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        client.Read(9600, static_cast<int>(values.size()), values.data());
    state.SetItemsProcessed(state.iterations());
}

void BM_RoundTrip_Korva_Tcp(benchmark::State& state) { RoundTripKorva(state, false); }
void BM_RoundTrip_Libmodbus_Tcp(benchmark::State& state) { RoundTripLibmodbus(state, false); }
void BM_RoundTrip_Korva_Rtu(benchmark::State& state) { RoundTripKorva(state, true); }
void BM_RoundTrip_Libmodbus_Rtu(benchmark::State& state) { RoundTripLibmodbus(state, true); }

// Wall time per round trip, and the processor time of the whole client process (every thread
// of it, so a helper thread cannot hide its share); the simulator runs in a process of its own.
void RoundTripSizes(benchmark::internal::Benchmark* benchmark, bool serial)
{
    benchmark->Arg(1)->Arg(10);
    if (!serial)
        benchmark->Arg(125);
    benchmark->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMicrosecond);
}
void TcpSizes(benchmark::internal::Benchmark* benchmark) { RoundTripSizes(benchmark, false); }
void RtuSizes(benchmark::internal::Benchmark* benchmark) { RoundTripSizes(benchmark, true); }

BENCHMARK(BM_RoundTrip_Korva_Tcp)->Apply(TcpSizes);
BENCHMARK(BM_RoundTrip_Libmodbus_Tcp)->Apply(TcpSizes);
BENCHMARK(BM_RoundTrip_Korva_Rtu)->Apply(RtuSizes);
BENCHMARK(BM_RoundTrip_Libmodbus_Rtu)->Apply(RtuSizes);

// The time reported is that of the round trips with the log on; off_us is the mean of those
// with it off, taken in between.
void BM_RoundTrip_Korva_Tcp_TrafficLog(benchmark::State& state)
{
    Simulator& simulator = SimulatorFor(RoundTripModel().modelCode, 0x10000);
    CModbusInterface client;
    OpenClient(client, simulator, false);
    std::vector<std::uint16_t> values(static_cast<std::size_t>(state.range(0)));
    using Clock = std::chrono::steady_clock;
    auto timed = [&](bool on) {
        CTrafficRecorder::SetOn(on);
        const auto start = Clock::now();
        client.ReadHoldingRegisters(9600, static_cast<std::uint16_t>(values.size()), values);
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    double onSeconds = 0;
    double offSeconds = 0;
    bool onFirst = true;
    for (auto _ : state) {
        // Which goes first alternates, so that neither always follows the other.
        const double first = timed(onFirst);
        const double second = timed(!onFirst);
        const double on = onFirst ? first : second;
        offSeconds += onFirst ? second : first;
        onSeconds += on;
        onFirst = !onFirst;
        state.SetIterationTime(on);
    }
    CTrafficRecorder::SetOn(false);
    const double n = static_cast<double>(state.iterations());
    state.counters["off_us"] = offSeconds / n * 1e6;
    state.counters["x_off"] = onSeconds / offSeconds;
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RoundTrip_Korva_Tcp_TrafficLog)->Arg(1)->Arg(125)->UseManualTime()->Unit(benchmark::kMicrosecond);

std::size_t ResidentBytes()
{
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    std::size_t resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// 1,000,000 frames of every length a TCP exchange has, into a ring of the program's size. The
// bound is what the ring may hold at the most: its slots, each with the most bytes an entry
// keeps. The process's growth is reported over the whole run and over its second half, when
// every slot has long been reused.
void BM_TrafficLog_MillionFrames(benchmark::State& state)
{
    constexpr std::size_t kFrames = 1'000'000;
    std::vector<std::uint8_t> frame(CTrafficRecorder::kMostBytes + 40, 0x5A);
    const QString peer = QStringLiteral("127.0.0.1:5020");
    for (auto _ : state) {
        const std::size_t start = ResidentBytes();
        CTrafficRecorder recorder;
        std::size_t half = 0;
        for (std::size_t i = 0; i < kFrames; ++i) {
            recorder.Record(TrafficEntry::Transport::Tcp, i % 2 ? TrafficEntry::Kind::Received : TrafficEntry::Kind::Sent,
                            peer, std::span(frame).first(8 + i % frame.size()));
            if (i + 1 == kFrames / 2)
                half = ResidentBytes();
        }
        const std::size_t end = ResidentBytes();
        const std::size_t bound = sizeof(CTrafficRecorder)
            + CTrafficRecorder::kCapacity * (sizeof(TrafficEntry) + CTrafficRecorder::kMostBytes);
        state.counters["ring_MB"] = static_cast<double>(recorder.ByteSize()) / 1e6;
        state.counters["bound_MB"] = static_cast<double>(bound) / 1e6;
        state.counters["within_bound"] = recorder.ByteSize() <= bound ? 1 : 0;
        state.counters["rss_growth_MB"] = (static_cast<double>(end) - static_cast<double>(start)) / 1e6;
        state.counters["rss_growth_second_half_MB"] = (static_cast<double>(end) - static_cast<double>(half)) / 1e6;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kFrames));
}
BENCHMARK(BM_TrafficLog_MillionFrames)->Iterations(1)->Unit(benchmark::kMillisecond);

// The registry row a full-model read runs, and the firmware its simulator reports.
const DevTypeEntry& ModelEntry(const benchmark::State& state)
{
    return CDevType::Entries()[static_cast<std::size_t>(state.range(0))];
}

std::uint32_t FirmwareOf(const DevTypeEntry& entry)
{
    return entry.firmwareMinimum ? entry.firmwareMinimum : 0x10000;
}

// Calls `read(address, count)` for every parameter of `model` with registers, one request each,
// as the read command does; returns the number of requests.
template <typename Read>
int ReadEachParameter(CDevInterface& model, Read read)
{
    int requests = 0;
    for (int i = 0; i < model.GetCount(); ++i) {
        CParValue& value = model.GetAt(i).GetValue();
        if (value.GetCount() == 0)
            continue;
        read(value);
        ++requests;
    }
    return requests;
}

// Labels the run with its model and request count; over RTU also the time beside the floor that
// the quiet time after each answer sets (the transfer itself adds to it on a real line).
void ReportModelRead(benchmark::State& state, const DevTypeEntry& entry, int requests,
                     std::chrono::steady_clock::time_point started, bool serial)
{
    state.SetLabel(QString::fromUtf16(entry.modelName).toStdString());
    state.counters["requests"] = requests;
    if (!serial)
        return;
    const double floorMs = requests * static_cast<double>(CModbusRtuTransport::PauseAfterResponse(kBaud).count());
    const double measuredMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count()
        / static_cast<double>(state.iterations());
    state.counters["floor_ms"] = floorMs;
    state.counters["x_floor"] = measuredMs / floorMs;
}

// Every parameter of the model in the registry row, one request each, as the read command does.
void ReadEveryParameter(benchmark::State& state, bool serial)
{
    const DevTypeEntry& entry = ModelEntry(state);
    Simulator& simulator = SimulatorFor(entry.modelCode, FirmwareOf(entry));
    const auto model = CDevType::Create(static_cast<int>(state.range(0)), FirmwareOf(entry), ModelUse::Configuration);
    CModbusInterface client;
    OpenClient(client, simulator, serial);
    int requests = 0;
    const auto started = std::chrono::steady_clock::now();
    for (auto _ : state) {
        requests = ReadEachParameter(*model, [&client](CParValue& value) {
            client.ReadHoldingRegisters(value.GetAddress(), value.GetCount(), value.GetWords());
        });
    }
    ReportModelRead(state, entry, requests, started, serial);
}

// The same requests from libmodbus, which keeps no pause of its own, with the required pause
// slept after each answer (the timer slack removed): what a plain client keeping the pauses
// takes against the same simulator on the same machine.
void ReadEveryParameterLibmodbus(benchmark::State& state)
{
    const Libmodbus* lib = Libmodbus::Load();
    if (!lib) {
        state.SkipWithError("libmodbus.so.5 is not installed (apt-get install libmodbus-dev)");
        return;
    }
    const DevTypeEntry& entry = ModelEntry(state);
    Simulator& simulator = SimulatorFor(entry.modelCode, FirmwareOf(entry));
    const auto model = CDevType::Create(static_cast<int>(state.range(0)), FirmwareOf(entry), ModelUse::Configuration);
    LibmodbusClient client(*lib, simulator, true);
    ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    const auto pause = CModbusRtuTransport::PauseAfterResponse(kBaud);
    std::vector<std::uint16_t> words(125);
    int requests = 0;
    const auto started = std::chrono::steady_clock::now();
    for (auto _ : state) {
        requests = ReadEachParameter(*model, [&](const CParValue& value) {
            client.Read(value.GetAddress(), value.GetCount(), words.data());
            std::this_thread::sleep_for(pause);
        });
    }
    ReportModelRead(state, entry, requests, started, true);
}

void BM_ReadEveryParameter_Tcp(benchmark::State& state) { ReadEveryParameter(state, false); }
void BM_ReadEveryParameter_Rtu(benchmark::State& state) { ReadEveryParameter(state, true); }

void ConfigurableModels(benchmark::internal::Benchmark* benchmark)
{
    for (const int row : CDevType::OfferedRows())
        benchmark->Arg(row);
    benchmark->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_ReadEveryParameter_Tcp)->Apply(ConfigurableModels);
BENCHMARK(BM_ReadEveryParameter_Rtu)->Apply(ConfigurableModels);
BENCHMARK(ReadEveryParameterLibmodbus)->Name("BM_ReadEveryParameter_Libmodbus_Rtu")->Apply(ConfigurableModels);

} // namespace
