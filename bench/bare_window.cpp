// The baseline of the start-up benchmark: a plain Qt window of the main
// window's size, reporting its first frame the way `orvanta` does.
#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QWidget>

#include <cstdio>

namespace {

class BareWindow final : public QWidget
{
public:
    explicit BareWindow(const QElapsedTimer& sinceStart)
        : m_sinceStart(sinceStart)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The temporary painter is gone at the end of this statement, so the fill is finished
        // before the time is read.
        QPainter(this).fillRect(rect(), palette().window());
        // Later repaints still fill the window but neither report nor ask to exit again.
        if (m_reported)
            return;
        m_reported = true;
        if (qEnvironmentVariable("ORVANTA_REPORT_FIRST_FRAME") == QLatin1String("1")) {
            std::fprintf(stderr, "first-frame-ms %lld\n", static_cast<long long>(m_sinceStart.elapsed()));
            std::fflush(stderr);
        }
        // Queued, so the exit runs from the event loop after this paint event has returned.
        if (qEnvironmentVariable("ORVANTA_EXIT_AFTER_FIRST_FRAME") == QLatin1String("1"))
            QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    }

private:
    // A reference: the timer must outlive the window, as it does in main, where it is declared
    // first.
    const QElapsedTimer& m_sinceStart;
    bool m_reported = false;
};

} // namespace

int main(int argc, char** argv)
{
    QElapsedTimer sinceStart;
    // Started before QApplication is constructed, so the reported time includes Qt's own start-up.
    sinceStart.start();
    QApplication application(argc, argv);
    BareWindow window(sinceStart);
    window.setWindowTitle(QStringLiteral("bare"));
    window.move(10, 10);
    window.resize(1280, 720);
    window.show();
    return QApplication::exec();
}
