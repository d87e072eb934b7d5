// The smallest Qt Widgets program that shows what KORVA's first window must show: a dialog with
// a list of a few rows and the text "日本語", which makes Qt load a CJK font as KORVA's
// language names do. The yardstick for KORVA's start-up time and memory (bench/startup). Like
// KORVA, it writes "Main window shown" to stderr when KORVA_TRACE=1 and its window has been
// painted for the first time.

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cstdio>

namespace {

class ListDialog : public QDialog {
public:
    ListDialog()
    {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(QStringLiteral("日本語"), this));
        auto* list = new QTreeWidget(this);
        list->setHeaderLabels({QStringLiteral("Parameter"), QStringLiteral("Value")});
        for (int row = 1; row <= 5; ++row)
            list->addTopLevelItem(new QTreeWidgetItem({QStringLiteral("Parameter %1").arg(row), QString::number(row * 10)}));
        layout->addWidget(list);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QDialog::paintEvent(event);
        if (!m_shown) {
            m_shown = true;
            if (qEnvironmentVariable("KORVA_TRACE") == QStringLiteral("1")) {
                std::fputs("Main window shown\n", stderr);
                std::fflush(stderr);
            }
        }
    }

private:
    bool m_shown = false;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ListDialog dialog;
    dialog.resize(400, 300);
    return dialog.exec();
}
