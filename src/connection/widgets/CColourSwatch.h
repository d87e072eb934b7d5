#pragma once
// A bordered rectangle filled with a colour of its own: a lamp swatch or an input cell of the
// monitor window. It draws its fill itself, so the colour stays what the device shows whatever
// the desktop theme.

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

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QBrush m_fill{Qt::black};
};
