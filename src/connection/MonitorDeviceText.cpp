/*
 * Names the watched device with one of three messages, depending on how much is known: always its
 * address, then its model text, then its tag.
 */
#include "connection/MonitorDeviceText.h"

#include "foundation/CPrivateException.h"
#include "modbus/CModbusInterface.h"
#include "modbus/CTrafficTap.h"
#include "model/CDevInterface.h"

QString MonitorDeviceText(const CDevInterface* model, const CModbusInterface& client)
{
    const QString address = CTrafficTap::PeerOf(client.GetComSettings());
    const int modelIndex = model ? model->FindIndex(u"model") : -1;
    // The text is trimmed, so a blank model text counts as unknown and only the address is shown.
    const QString modelText = modelIndex < 0 ? QString() : model->GetAt(modelIndex).GetText().trimmed();
    if (modelText.isEmpty())
        return CPrivateException::ComposeMessage("mon.deviceat", {address});
    const int tagIndex = model->FindIndex(u"tag");
    const QString tag = tagIndex < 0 ? QString() : model->GetAt(tagIndex).GetText().trimmed();
    // A tag, too, is left out when blank after trimming.
    if (tag.isEmpty())
        return CPrivateException::ComposeMessage("mon.device", {modelText, address});
    return CPrivateException::ComposeMessage("mon.devicetag", {modelText, tag, address});
}
