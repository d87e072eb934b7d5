#pragma once
// The monitor window's buzzer symbol: a loudspeaker with sound waves, drawn in the palette's
// text colour so that it reads on a light and on a dark theme. The window shows it while the
// buzzer sounds; hidden, it keeps its place so that nothing beside it moves.

#include <QWidget>

class CBuzzerSymbol : public QWidget {
    Q_OBJECT
public:
    explicit CBuzzerSymbol(QWidget* parent = nullptr);
    ~CBuzzerSymbol() override;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
