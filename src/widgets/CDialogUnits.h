#pragma once
// Dialog units, the measure the windows' sizes are given in so that they grow with the font: a
// quarter of the font's average character width across, an eighth of its height down.

#include <QFontMetrics>
#include <QSize>

class CDialogUnits {
public:
    explicit CDialogUnits(const QFontMetrics& metrics);

    int Across(int units) const { return m_characterWidth * units / 4; }
    int Down(int units) const { return m_lineHeight * units / 8; }
    QSize Size(int across, int down) const { return {Across(across), Down(down)}; }

private:
    int m_characterWidth;
    int m_lineHeight;
};
