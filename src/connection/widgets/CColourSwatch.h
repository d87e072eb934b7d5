#pragma once
// A bordered rectangle filled with a colour of its own: a lamp swatch or an input cell of the
// monitor window. It draws its fill itself, so the colour stays what the device shows whatever
// the desktop theme. A stale swatch shows what the device last reported, washed out: the device
// has not confirmed it for a while.

#include <QBrush>
#include <QFrame>

class CColourSwatch : public QFrame {
    Q_OBJECT
public:
    explicit CColourSwatch(QWidget* parent = nullptr);
    ~CColourSwatch() override;

    // Repaints only when the fill changes: the display sets it every 50 ms.
    void SetFill(const QBrush& fill);
    const QBrush& GetFill() const { return m_fill; }
    void SetStale(bool stale);
    bool IsStale() const { return m_stale; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QBrush m_fill{Qt::black};
    bool m_stale = false;
};
