// korva-cli diff: the parameters whose values differ between a configuration file and a
// device (read as read reads it), or between two files, by name in table order.

#include "CCommandFailure.h"
#include "CommandSupport.h"
#include "Commands.h"
#include "ConnectionOptions.h"
#include "ConsoleOutput.h"
#include "DeviceTransfer.h"
#include "ParameterListing.h"

#include "app/CReadDeviceTask.h"
#include "app/DeviceIdentity.h"
#include "app/ParameterComparison.h"
#include "foundation/CPrivateException.h"
#include "modbus/CModbusInterface.h"
#include "model/CDevInterface.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <array>

namespace {

// True when any connection option is present, even one such as --baud that names no connection by
// itself; ConnectClient later checks the combination.
bool NamesConnection(const CCommandLine& line)
{
    for (const CCommandLine::KnownOption& option : ConnectionOptionList())
        if (line.Has(QString::fromLatin1(option.name)))
            return true;
    return false;
}

// A negative index means the parameter is missing from that set, which shows as JSON null.
QJsonValue ValueJson(const CDevInterface& set, int index)
{
    return index >= 0 ? StableValueJson(set, index) : QJsonValue(QJsonValue::Null);
}

QString Json(const CDevInterface& first, const CDevInterface& second, const std::vector<ParameterDifference>& differences)
{
    QJsonArray list;
    for (const ParameterDifference& difference : differences)
        list.append(QJsonObject{{QStringLiteral("name"), difference.name},
                                {QStringLiteral("first"), ValueJson(first, difference.firstIndex)},
                                {QStringLiteral("second"), ValueJson(second, difference.secondIndex)}});
    const QJsonObject report{{QStringLiteral("first"), ModelJson(first)},
                             {QStringLiteral("second"), ModelJson(second)},
                             {QStringLiteral("sameModel"), HaveSameModel(first, second)},
                             {QStringLiteral("differences"), list}};
    return QString::fromUtf8(QJsonDocument(report).toJson(QJsonDocument::Indented));
}

// A table of three columns: the name, then the value on each side; a row for the model first
// when the models differ.
QString Text(const CDevInterface& first, const CDevInterface& second, const QString& firstLabel,
             const QString& secondLabel, const std::vector<ParameterDifference>& differences)
{
    // Used for a side whose value is empty, that is, a parameter the set lacks.
    const QString absent = CPrivateException::ComposeMessage("cli.diff.absent", {});
    std::vector<std::array<QString, 3>> rows;
    rows.push_back({CPrivateException::ComposeMessage("cli.diff.parameter", {}), EscapeControls(firstLabel),
                    EscapeControls(secondLabel)});
    if (!HaveSameModel(first, second))
        rows.push_back({QStringLiteral("(model)"), ModelHeadline(first), ModelHeadline(second)});
    for (const ParameterDifference& difference : differences)
        rows.push_back({difference.name, EscapeControls(difference.first.value_or(absent)),
                        EscapeControls(difference.second.value_or(absent))});
    // The widths cover every row, the header included; the last column is never padded.
    qsizetype nameWidth = 0;
    qsizetype firstWidth = 0;
    for (const auto& row : rows) {
        nameWidth = std::max(nameWidth, row[0].size());
        firstWidth = std::max(firstWidth, row[1].size());
    }
    QString text;
    for (const auto& row : rows) {
        // Two spaces separate the columns: with a widest name of 6, the first value starts at
        // column 8. Trailing blanks are trimmed when the last cells are empty.
        QString line = row[0].leftJustified(nameWidth + 2) + row[1].leftJustified(firstWidth + 2) + row[2];
        while (line.endsWith(u' '))
            line.chop(1);
        text += line + u'\n';
    }
    return text;
}

} // namespace

int RunDiff(CCommandLine& line)
{
    std::vector<CCommandLine::KnownOption> options = ConnectionOptionList();
    options.push_back(kLanguageOption);
    options.push_back({"--json", false});
    line.Parse(options);
    line.ExpectOperands(1, 2, QStringLiteral("FILE and CONNECTION, or two FILEs"));
    // One operand means FILE against a device, which needs a connection option; two operands mean
    // two files and forbid one. "diff a.cfg b.cfg --tcp host" is refused.
    const bool withDevice = line.Operands().size() == 1;
    if (withDevice != NamesConnection(line))
        throw CUsageError(QStringLiteral("diff compares FILE with a device (a CONNECTION) or with a second FILE"));
    CModbusInterface client;
    // The connection is set up before any file is loaded, so a bad connection option is reported
    // first.
    if (withDevice)
        ConnectClient(line, client);
    LoadLanguageOf(line);

    const QString firstPath = line.Operands().front();
    const std::shared_ptr<CDevInterface> first = LoadSet(firstPath);
    std::shared_ptr<CDevInterface> second;
    QString secondLabel;
    if (withDevice) {
        CReadDeviceTask task(client);
        RunTransfer(task, client, "uploading");
        second = task.GetResult();
        secondLabel = CPrivateException::ComposeMessage("cli.diff.device", {});
    } else {
        secondLabel = line.Operands().back();
        second = LoadSet(secondLabel);
    }
    const std::vector<ParameterDifference> differences = CompareParameterSets(*first, *second);
    // Equal parameters are not enough: sets of different models still count as different.
    const bool same = differences.empty() && HaveSameModel(*first, *second);
    // JSON is printed even when nothing differs; the text table only when something does.
    if (line.Has(QStringLiteral("--json")))
        PrintOut(Json(*first, *second, differences));
    else if (!same)
        PrintOut(Text(*first, *second, firstPath, secondLabel, differences));
    // ExitDiffer when anything differs, so scripts can test the exit code alone.
    return same ? ExitSuccess : ExitDiffer;
}
