#include "engine/engine_view_controller.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QVBoxLayout>

#include <cstdio>

namespace orvanta::engine {

AppEntryPoint loadAppModule(QLibrary& library, const QString& absolutePath, const QByteArray& entrypointName,
                            QString& error)
{
    const QString shown = QDir::toNativeSeparators(absolutePath);
    if (!QFileInfo(absolutePath).isFile()) {
        error = QStringLiteral("The app module was not found at \"%1\"").arg(shown);
        return nullptr;
    }
    library.setFileName(absolutePath);
    if (!library.load()) {
        error = QStringLiteral("The app module \"%1\" could not be loaded: %2").arg(shown, library.errorString());
        return nullptr;
    }
    const QByteArray name = entrypointName.isEmpty() ? QByteArray(kDefaultEntryPoint) : entrypointName;
    const auto entry = reinterpret_cast<AppEntryPoint>(library.resolve(name.constData()));
    if (!entry) {
        error = QStringLiteral("The app module \"%1\" has no entry point \"%2\"").arg(shown, QString::fromLatin1(name));
        return nullptr;
    }
    return entry;
}

EngineView::EngineView(QSize size, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    resize(size);
}

void EngineView::setRoot(QWidget* root)
{
    if (m_root) {
        m_root->removeEventFilter(this);
        delete m_root.data();
    }
    m_root = root;
    if (root) {
        layout()->addWidget(root);
        // An opaque root covers the view, which then gets no paint events of its own.
        root->installEventFilter(this);
    }
}

void EngineView::runAfterNextFrame(std::function<void()> callback)
{
    if (callback)
        m_afterFrame.push_back(std::move(callback));
}

void EngineView::forceRedraw()
{
    if (isVisible()) {
        update();
        if (m_root)
            m_root->update();
        return;
    }
    // A hidden frame is styled and laid out, not painted: the window paints
    // it when it shows, and painting it twice only delays the first look.
    ensurePolished();
    for (QWidget* child : findChildren<QWidget*>())
        child->ensurePolished();
    layout()->activate();
    notePaint();
}

bool EngineView::event(QEvent* event)
{
    if (event->type() == QEvent::Paint)
        notePaint();
    return QWidget::event(event);
}

bool EngineView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_root && event->type() == QEvent::Paint)
        notePaint();
    return false;
}

void EngineView::notePaint()
{
    if (m_frameQueued)
        return;
    m_frameQueued = true;
    // Queued: the painted frame is flushed before anything waiting for it runs.
    QMetaObject::invokeMethod(this, &EngineView::completeFrame, Qt::QueuedConnection);
}

void EngineView::completeFrame()
{
    m_frameQueued = false;
    ++m_frames;
    auto callbacks = std::exchange(m_afterFrame, {});
    const QPointer<EngineView> self(this);
    emit frameRendered();
    if (!self)
        return;
    for (auto& callback : callbacks)
        callback();
}

EngineViewController::EngineViewController(int width, int height, const EngineProject& project, EngineSetup setup)
{
    QStringList arguments;
    arguments.reserve(project.entrypointArguments.size());
    for (const QByteArray& argument : project.entrypointArguments)
        arguments.append(QString::fromUtf8(argument));
    m_engine = std::make_unique<Engine>(std::move(arguments));
    if (setup)
        setup(*m_engine);

    const QString path = EngineProject::resolve(project.modulePath);
    QString error;
    const AppEntryPoint entry = loadAppModule(m_module, path, project.entrypointName, error);
    if (!entry) {
        fail(error);
        return;
    }
    auto view = std::make_unique<EngineView>(QSize(width, height));
    // A frame drawn while the view is hidden (before the window shows) is not on screen yet.
    QObject::connect(view.get(), &EngineView::frameRendered, m_engine.get(),
                     [engine = m_engine.get(), shown = view.get()] {
                         if (shown->isVisible())
                             engine->noteFrameShown();
                     });
    if (project.beforeEntry)
        project.beforeEntry();
    QWidget* root = entry(m_engine.get());
    if (!root) {
        fail(QStringLiteral("The entry point of the app module \"%1\" returned no view").arg(QDir::toNativeSeparators(path)));
        return;
    }
    view->setRoot(root);
    m_view = view.release();
}

EngineViewController::~EngineViewController()
{
    // The view (and the app's widgets in it) goes before the engine it talks to.
    delete m_view.data();
    m_engine.reset();
    // The module stays loaded: code of the app may still be referenced by queued events.
}

void EngineViewController::fail(const QString& message)
{
    m_error = message;
    std::fprintf(stderr, "orvanta: %s\n", qUtf8Printable(message));
    std::fflush(stderr);
    m_engine.reset();
}

void EngineViewController::forceRedraw()
{
    if (m_view)
        m_view->forceRedraw();
}

void EngineViewController::reloadSystemFonts()
{
    if (!m_view)
        return;
    // Widgets re-measure their texts with the fonts the system offers now.
    QEvent change(QEvent::FontChange);
    QCoreApplication::sendEvent(m_view, &change);
    const auto children = m_view->findChildren<QWidget*>();
    for (QWidget* child : children)
        QCoreApplication::sendEvent(child, &change);
    m_view->update();
}

void EngineViewController::runAfterNextFrame(std::function<void()> callback)
{
    if (m_view)
        m_view->runAfterNextFrame(std::move(callback));
}

std::optional<bool> EngineViewController::handleTopLevelEvent(QEvent* event)
{
    // The app's widgets receive their own events through Qt; no top-level event
    // needs the engine before the window sees it.
    Q_UNUSED(event);
    return std::nullopt;
}

} // namespace orvanta::engine
