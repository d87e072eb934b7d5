/*
 * Keeps a snapshot of the set each time it is taken from defaults, a file or a device: its model
 * code, firmware and all register words, with the origin and source. IsModified compares the live
 * set with that snapshot, so any changed word counts as a change and a value put back does not.
 */
#include "app/CSetDocument.h"

#include "model/CDevInterface.h"

#include <QFileInfo>

void CSetDocument::StartNew(const CDevInterface& set)
{
    Take(set, Origin::Defaults, QString());
}

void CSetDocument::TakeFile(const CDevInterface& set, const QString& path)
{
    Take(set, Origin::File, path);
}

void CSetDocument::TakeDevice(const CDevInterface& set, const QString& device)
{
    Take(set, Origin::Device, device);
}

void CSetDocument::Take(const CDevInterface& set, Origin origin, const QString& source)
{
    m_origin = origin;
    m_source = source;
    m_modelCode = set.GetModelCode();
    m_firmware = set.GetFirmware();
    m_words = set.AllWords();
}

bool CSetDocument::IsModified(const CDevInterface& set) const
{
    return set.GetModelCode() != m_modelCode || set.GetFirmware() != m_firmware || set.AllWords() != m_words;
}

bool CSetDocument::HoldsValues(const CDevInterface& set) const
{
    return m_origin != Origin::Defaults || IsModified(set);
}

QString CSetDocument::WindowTitle(const QString& base) const
{
    switch (m_origin) {
    case Origin::File:
        // Only the file's name is shown, so "/a/b/set.xml" gives "set.xml[*] - " followed by base.
        return QStringLiteral("%1[*] - %2").arg(QFileInfo(m_source).fileName(), base);
    case Origin::Device:
        return QStringLiteral("%1[*] - %2").arg(m_source, base);
    case Origin::Defaults:
        break;
    }
    // Defaults have no source: base "X" gives "X[*]".
    return base + QStringLiteral("[*]");
}
