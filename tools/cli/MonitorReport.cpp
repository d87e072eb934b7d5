/*
 * Renders a monitor snapshot two ways: as text labelled with the monitor window's own control
 * texts, and as a JSON object with fixed English keys. Both wrap the snapshot in a CMonitorPanel
 * and read the lamps, buzzer and inputs through it, and both use ShownLamps to choose the lamps,
 * so the two outputs describe the same state. After a failed poll both stop once the status is
 * written, and the JSON also gives the error text.
 */
#include "MonitorReport.h"

#include "ParameterListing.h"

#include "connection/CMonitorPanel.h"
#include "connection/MonitorLayout.h"
#include "foundation/CResourceDatabase.h"
#include "model/CDevInterface.h"

#include <QJsonArray>
#include <QStringList>

#include <algorithm>
#include <array>
#include <vector>

namespace {

// The report labels what the monitor window shows with the texts of the window's controls.
QString GuiText(int control)
{
    // The text comes from the resource database under the monitor dialog's id, so it follows the
    // loaded language file.
    return CResourceDatabase::Instance().GetGuiText(MonitorLayout::kDialogId, control);
}

// On, blink or off in the words of the window's lamp buttons, which every row shares.
QString LampModeText(OutputMode mode)
{
    return GuiText(MonitorLayout::LampButtonId(0, mode));
}

// Stable JSON words; any mode other than On and Blink, Off included, reads "off".
QString ModeName(OutputMode mode)
{
    switch (mode) {
    case OutputMode::On: return QStringLiteral("on");
    case OutputMode::Blink: return QStringLiteral("blink");
    default: return QStringLiteral("off");
    }
}

// Any state other than ok and failed, such as a poll not yet answered, reads "waiting".
QString StateName(MonitorState state)
{
    switch (state) {
    case MonitorOk: return QStringLiteral("ok");
    case MonitorFailed: return QStringLiteral("error");
    default: return QStringLiteral("waiting");
    }
}

// The lamps the window describes: those the device has, and the second colour of a two-colour
// fourth lamp, which the fifth lamp's coils drive.
std::vector<int> ShownLamps(const CMonitorPanel& panel)
{
    // Example: four lamps with a two-colour fourth lamp gives indexes 0 to 4; four lamps without
    // it gives 0 to 3.
    std::vector<int> lamps;
    for (int lamp = 0; lamp < CMonitorPanel::kLampCount; ++lamp)
        if (lamp < panel.GetLampCount() || (lamp == 4 && panel.HasTwoColourFourthLamp()))
            lamps.push_back(lamp);
    return lamps;
}

QString RgbText(int colour)
{
    // Each channel is written as two hex digits, zero-padded and upper-cased; red 255, green 8,
    // blue 0 gives "#FF0800".
    const LampRgb rgb = CMonitorPanel::ColourRgb(colour);
    return QStringLiteral("#%1%2%3").arg(rgb.red, 2, 16, QChar(u'0')).arg(rgb.green, 2, 16, QChar(u'0')).arg(rgb.blue, 2, 16, QChar(u'0')).toUpper();
}

} // namespace

QString MonitorReportText(const MonitorSnapshot& snapshot)
{
    const CMonitorPanel panel(snapshot);
    // The status line is built first because a failed poll returns nothing else.
    const QString status = CResourceDatabase::Instance().GetMessageText(QString::fromLatin1(panel.StatusMessageKey())) + u'\n';
    // After a failed poll nothing about the device is known: lamps, buzzer and inputs would
    // only show the dark panel of a device that was never reached.
    if (snapshot.state == MonitorFailed)
        return status;
    QString text;
    // Without a model the headline and parameter list are left out, but lamps, buzzer and inputs
    // still follow.
    if (snapshot.model)
        text += ModelHeadline(*snapshot.model) + u'\n';
    text += status;
    if (snapshot.model)
        text += ParameterListText(snapshot.model);

    const std::vector<int> lamps = ShownLamps(panel);
    if (!lamps.empty()) {
        text += GuiText(MonitorLayout::kLampGroupId) + u'\n';
        // The widest lamp text sets the padding so the mode column lines up; with "Red" and
        // "Yellow" every lamp text is padded to 6 characters.
        qsizetype width = 0;
        for (const int lamp : lamps)
            width = std::max(width, CMonitorPanel::LampText(lamp, panel.GetLampColour(lamp)).size());
        for (const int lamp : lamps)
            text += QStringLiteral("  %1  %2\n")
                        .arg(CMonitorPanel::LampText(lamp, panel.GetLampColour(lamp)).leftJustified(width),
                             LampModeText(panel.GetLampMode(lamp)));
    }
    // The buzzer line is written on every successful poll, even when no lamp is shown.
    text += QStringLiteral("%1  %2\n").arg(GuiText(MonitorLayout::kBuzzerLabelId),
                                           GuiText(MonitorLayout::BuzzerButtonId(panel.GetBuzzerMode())));
    if (panel.IsInputPanelEnabled()) {
        text += GuiText(MonitorLayout::kInputGroupId) + u'\n';
        // Each row lists its cells as "column label on/off", joined by ", ", with the lamp
        // buttons' on and off words used for the input states.
        for (std::size_t row = 0; row < MonitorLayout::kInputRowLabelIds.size(); ++row) {
            QStringList cells;
            for (const MonitorLayout::InputCell& cell : MonitorLayout::InputCellsOfRow(static_cast<int>(row)))
                cells << QStringLiteral("%1 %2").arg(GuiText(MonitorLayout::kInputColumnLabelIds[static_cast<std::size_t>(cell.column)]),
                                                     LampModeText(panel.GetInput(cell.input) ? OutputMode::On : OutputMode::Off));
            text += QStringLiteral("  %1  %2\n").arg(GuiText(MonitorLayout::kInputRowLabelIds[row]), cells.join(QStringLiteral(", ")));
        }
    }
    return text;
}

QJsonObject MonitorReportJson(const MonitorSnapshot& snapshot)
{
    const CMonitorPanel panel(snapshot);
    // "status" keeps a fixed English word for scripts, while "statusText" is in the display
    // language.
    QJsonObject report{
        {QStringLiteral("status"), StateName(snapshot.state)},
        {QStringLiteral("statusText"), CResourceDatabase::Instance().GetMessageText(QString::fromLatin1(panel.StatusMessageKey()))},
    };
    // The model key is still present as null, so a reader finds the same keys after a failed poll.
    if (snapshot.state == MonitorFailed) {
        report.insert(QStringLiteral("error"), snapshot.errorText);
        report.insert(QStringLiteral("model"), QJsonValue::Null);
        return report;
    }
    if (snapshot.model) {
        const QJsonObject model = ModelJson(*snapshot.model);
        // ModelJson's keys (model, code, firmware, firmwareVersion) are merged into the top level
        // and are not nested.
        for (auto field = model.begin(); field != model.end(); ++field)
            report.insert(field.key(), field.value());
        report.insert(QStringLiteral("parameters"), ParameterListJson(snapshot.model));
    } else {
        report.insert(QStringLiteral("model"), QJsonValue::Null);
    }

    QJsonArray lamps;
    for (const int lamp : ShownLamps(panel)) {
        const int colour = panel.GetLampColour(lamp);
        lamps.append(QJsonObject{
            {QStringLiteral("lamp"), lamp + 1},
            {QStringLiteral("colour"), colour},
            {QStringLiteral("rgb"), RgbText(colour)},
            {QStringLiteral("text"), CMonitorPanel::LampText(lamp, colour)},
            {QStringLiteral("state"), ModeName(panel.GetLampMode(lamp))},
            {QStringLiteral("fast"), panel.IsLampBlinkFast()},
        });
    }
    report.insert(QStringLiteral("lamps"), lamps);
    report.insert(QStringLiteral("buzzer"), QJsonObject{
        {QStringLiteral("state"), ModeName(panel.GetBuzzerMode())},
        {QStringLiteral("fast"), panel.IsBuzzerBlinkFast()},
    });

    if (panel.IsInputPanelEnabled()) {
        QJsonObject inputs;
        // JSON names the input rows com1 and com2 instead of the localized row labels that the
        // text report uses.
        const std::array<QString, MonitorLayout::kInputRowLabelIds.size()> rowNames = {QStringLiteral("com1"), QStringLiteral("com2")};
        for (std::size_t row = 0; row < rowNames.size(); ++row) {
            QJsonArray cells;
            for (const MonitorLayout::InputCell& cell : MonitorLayout::InputCellsOfRow(static_cast<int>(row)))
                cells.append(panel.GetInput(cell.input));
            inputs.insert(rowNames[row], cells);
        }
        report.insert(QStringLiteral("inputs"), inputs);
    } else {
        // The key is always present, and it is null when the panel has no inputs.
        report.insert(QStringLiteral("inputs"), QJsonValue::Null);
    }
    // The snapshot's raw values are added unconverted, next to what the panel makes of them.
    report.insert(QStringLiteral("registers"), QJsonObject{
        {QStringLiteral("coils"), snapshot.values.coils},
        {QStringLiteral("inputs"), snapshot.values.inputs},
        {QStringLiteral("status"), snapshot.values.status},
        {QStringLiteral("wirelessMode"), snapshot.values.wirelessMode},
    });
    return report;
}
