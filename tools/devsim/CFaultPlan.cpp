/*
 * Turns one fault text into a Fault and, per request, turns the added faults into the Effects its
 * answer gets. Parse strips the optional device part first, then the request part, and reads what
 * is left as KIND[:VALUE] against the kind table. NextRequest bumps a process-wide counter and,
 * for devices 1 to kMostDevices, that device's own counter. It then merges every fault that hits
 * into one Effects.
 */
#include "CFaultPlan.h"

#include <QRegularExpression>

namespace {

// The spelling of a kind on the command line; needsValue makes Parse reject the bare kind without
// ":VALUE".
struct KindName {
    const char* name;
    CFaultPlan::Kind kind;
    bool needsValue;
};

constexpr KindName kKinds[] = {
    {"silence", CFaultPlan::Kind::Silence, false},     {"delay", CFaultPlan::Kind::Delay, true},
    {"txid", CFaultPlan::Kind::TransactionId, false},  {"exception", CFaultPlan::Kind::Exception, true},
    {"short", CFaultPlan::Kind::Short, false},         {"badcrc", CFaultPlan::Kind::BadCrc, false},
    {"split", CFaultPlan::Kind::Split, false},         {"close", CFaultPlan::Kind::Close, false},
    {"garbage", CFaultPlan::Kind::Garbage, false},     {"otherpc", CFaultPlan::Kind::OtherPc, false},
    {"oversize", CFaultPlan::Kind::Oversize, false},   {"ignore", CFaultPlan::Kind::Ignore, false},
};

constexpr std::uint32_t kDefaultSplitGap = 20;

} // namespace

std::optional<CFaultPlan::Fault> CFaultPlan::Parse(const QString& text, QString* error)
{
    // Every rejection goes through here; error may be null, and the message repeats the whole text
    // as given.
    auto fail = [&](const QString& why) -> std::optional<Fault> {
        if (error)
            *error = QStringLiteral("--fault %1: %2").arg(text, why);
        return std::nullopt;
    };
    QString body = text.trimmed();
    Fault fault{Kind::Silence};
    // #D may stand before or after @N and %N.
    const auto hash = body.indexOf(u'#');
    if (hash >= 0) {
        const auto end = body.indexOf(QRegularExpression(QStringLiteral("[@%]")), hash);
        bool ok = false;
        // For "delay:5#2@3" the device digits run from after '#' up to '@', giving 2; with no
        // marker after '#', they run to the end.
        fault.device = body.mid(hash + 1, end < 0 ? -1 : end - hash - 1).toInt(&ok);
        if (!ok || fault.device < 1 || fault.device > kMostDevices)
            return fail(QStringLiteral("expected a device number from 1 to %1 after '#'").arg(kMostDevices));
        // Removing the device part leaves "delay:5@3", so the search below finds '@' or '%' on
        // whichever side '#' stood.
        body.remove(hash, end < 0 ? body.size() - hash : end - hash);
    }
    const auto marker = body.indexOf(QRegularExpression(QStringLiteral("[@%]")));
    if (marker >= 0) {
        bool ok = false;
        // Everything after the marker must read as one number, so "@", "@0" and a second marker
        // such as "@3%2" all fail; at most one of number and every is set.
        const std::uint64_t n = body.mid(marker + 1).toULongLong(&ok);
        if (!ok || n == 0)
            return fail(QStringLiteral("expected a request number of 1 or more after '%1'").arg(body[marker]));
        (body[marker] == u'@' ? fault.number : fault.every) = n;
        body.truncate(marker);
    }
    // Text without ':' gives an empty value; everything after the first ':' is the value.
    const QString name = body.section(u':', 0, 0);
    const QString value = body.section(u':', 1);
    const KindName* kind = nullptr;
    for (const KindName& candidate : kKinds)
        if (name == QLatin1String(candidate.name))
            kind = &candidate;
    if (!kind)
        return fail(QStringLiteral("unknown kind '%1'").arg(name));
    fault.kind = kind->kind;
    // A given value is read for any kind, but only exception codes are range-checked here.
    if (!value.isEmpty()) {
        bool ok = false;
        fault.value = value.toUInt(&ok);
        if (!ok)
            return fail(QStringLiteral("'%1' is not a number").arg(value));
        if (fault.kind == Kind::Exception && (fault.value < 1 || fault.value > 255))
            return fail(QStringLiteral("an exception code is 1 to 255"));
    } else if (kind->needsValue) {
        return fail(QStringLiteral("'%1' needs a value, as in %1:5").arg(name));
    } else if (fault.kind == Kind::Split) {
        fault.value = kDefaultSplitGap;
    }
    return fault;
}

CFaultPlan::Effects CFaultPlan::NextRequest(int device)
{
    // Every call counts, whether or not a fault matches, so @N and %N refer to all requests the
    // process has seen.
    const std::uint64_t overall = ++m_requests;
    const bool known = device >= 1 && device <= kMostDevices;
    // Devices outside 1 to kMostDevices are not counted, and index 0 of the array stays unused.
    const std::uint64_t ofDevice = known ? ++m_deviceRequests[static_cast<std::size_t>(device)] : 0;
    Effects effects;
    for (const Fault& fault : m_faults) {
        // A device-bound fault sees only its device's requests; a fault without #D sees them all.
        if (fault.device != 0 && fault.device != device)
            continue;
        // A #D fault counts in its device's numbers, so "close@2#3" hits the second request to
        // device 3, whatever the overall count.
        const std::uint64_t request = fault.device != 0 ? ofDevice : overall;
        // number takes precedence over every; with neither, each request hits. For example, every
        // = 3 hits requests 3, 6 and 9.
        const bool hits = fault.number ? request == fault.number : fault.every ? request % fault.every == 0 : true;
        if (!hits)
            continue;
        // Faults combine: flags accumulate, and delays add up, so delay:100 and delay:50 give 150
        // ms. For exception and split, the last matching fault in the added order wins.
        switch (fault.kind) {
        case Kind::Silence: effects.silence = true; break;
        case Kind::Delay: effects.delay += std::chrono::milliseconds(fault.value); break;
        case Kind::TransactionId: effects.wrongTransactionId = true; break;
        case Kind::Exception: effects.exception = static_cast<std::uint8_t>(fault.value); break;
        case Kind::Short: effects.shortAnswer = true; break;
        case Kind::BadCrc: effects.badCrc = true; break;
        case Kind::Split: effects.split = std::chrono::milliseconds(fault.value); break;
        case Kind::Close: effects.close = true; break;
        case Kind::Garbage: effects.garbage = true; break;
        case Kind::OtherPc: effects.otherPc = true; break;
        case Kind::Oversize: effects.oversize = true; break;
        case Kind::Ignore: effects.ignoreWrite = true; break;
        }
    }
    return effects;
}
