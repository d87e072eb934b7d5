#pragma once
// Modbus TCP: one stream connection, each request in an MBAP header, each answer read under a
// watchdog that ends a receive blocking longer than the watchdog time.
//
// TCP is a byte stream, so an answer is read in stages: the 6-byte header, then exactly the
// length it announces. Bytes that wait on the socket before a request (a late answer to an
// exchange already given up) are discarded, so they never pass for the next answer. A late
// answer that comes only after the next request has gone out is passed over by its transaction
// identifier: it belongs to a request whose receive got nothing, and the answer of the request
// in hand follows it.

#include "foundation/CFileDescriptor.h"
#include "modbus/CModbusTransport.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <vector>

struct ComSettings;
class CCancelEvent;
class CObserver;
class CTimerThread;

class CModbusTcpTransport final : public CModbusTransport {
public:
    // How long a receive may block, whatever the exchange: the program's watchdog time.
    static constexpr std::chrono::milliseconds kWatchdogTime{5000};
    // Unit identifier and the largest PDU (253 bytes): the most an MBAP length may announce.
    static constexpr std::size_t kMaximumLength = 254;
    // Transaction identifier, protocol identifier and length.
    static constexpr std::size_t kHeaderLength = 6;

    // Resolves ServerAddress and ServicePort (IPv4) and connects; `cancel` can end the connect
    // and every later receive; `watchdogObserver` hears the watchdog's ticks. Throws
    // "mbio.tcperr" with the system's reason.
    CModbusTcpTransport(const ComSettings& settings, CCancelEvent& cancel,
                        CObserver& watchdogObserver);
    ~CModbusTcpTransport() override;

    std::uint16_t SendRequest(std::span<const std::uint8_t> request) override;
    // Does nothing: unlike a serial line, TCP has no quiet time per frame to scale with the
    // exchange's length; one watchdog time bounds a whole receive, whatever the length.
    void SetResponseTimeout(std::chrono::milliseconds base, std::size_t bytes) override;
    ModbusReply ReceiveResponse(std::size_t expectedLength, DirectAnswer* answer) override;
    bool IsWatchdog(const void* source) const override;

    // The process-wide transaction counter, shared by every client; the next request carries
    // the value after this one.
    static std::uint16_t LastTransactionId();
    static void SetLastTransactionId(std::uint16_t value);

    // The watchdog time of the transports made from now on: kWatchdogTime, unless a test has
    // set a shorter one so that it need not wait the program's seconds for a silent peer.
    static std::chrono::milliseconds WatchdogTime();
    static void SetWatchdogTime(std::chrono::milliseconds time);

private:
    void Connect(const ComSettings& settings);
    // Reads until `buffer` is full; stops early when the peer closes, on an error or when the
    // call is cancelled. Returns the number of bytes read. With `waitFirst` false the first
    // read is tried before waiting, which saves a poll when the bytes are already there.
    std::size_t ReadExact(std::span<std::uint8_t> buffer, bool waitFirst);
    void DiscardWaitingInput();
    // One frame as it comes; `silent` tells whether not even a byte of it came.
    ModbusReply ReceiveFrame(bool& silent);
    // Whether `id` is that of a request still owed its answer; forgets it when it is.
    bool TakeOwed(std::uint16_t id);

    static std::atomic<std::uint16_t> s_transactionCounter;
    static std::atomic<std::chrono::milliseconds> s_watchdogTime;

    CCancelEvent& m_cancel;
    CFileDescriptor m_socket;
    // WatchdogTime() as it was when the transport was made: a test that sets another does not
    // change the time of a connection already open.
    const std::chrono::milliseconds m_watchdogTime;
    std::unique_ptr<CTimerThread> m_watchdog;
    std::uint16_t m_lastId = 0;
    // Requests whose receive got nothing at all, latest last: their answers may still come.
    std::vector<std::uint16_t> m_owed;
};
