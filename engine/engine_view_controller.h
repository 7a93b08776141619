#pragma once

#include "engine/engine.h"
#include "engine/engine_project.h"

#include <QLibrary>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QEvent;

namespace orvanta::engine {

// The module's entry point: builds the app's root view on the engine.
using AppEntryPoint = QWidget* (*)(Engine* engine);
inline constexpr char kDefaultEntryPoint[] = "orvanta_app_main";

// Loads the module at `absolutePath` into `library` and resolves the entry
// point; on failure returns null and says why in `error`, naming the path.
AppEntryPoint loadAppModule(QLibrary& library, const QString& absolutePath, const QByteArray& entrypointName,
                            QString& error);

// The surface the app draws on. A frame counts as rendered once the view or
// its root has painted; callbacks waiting for it run right after.
class EngineView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EngineView)

public:
    explicit EngineView(QSize size, QWidget* parent = nullptr);

    void setRoot(QWidget* root);
    QWidget* root() const { return m_root; }

    void runAfterNextFrame(std::function<void()> callback);
    // Hidden views render into an image, so a window can wait for its first frame before it shows.
    void forceRedraw();
    int framesRendered() const { return m_frames; }

signals:
    void frameRendered();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void notePaint();
    void completeFrame();

    QPointer<QWidget> m_root;
    std::vector<std::function<void()>> m_afterFrame;
    bool m_frameQueued = false;
    int m_frames = 0;
};

// The engine created for a project together with the app's view on it.
class EngineViewController final
{
    Q_DISABLE_COPY_MOVE(EngineViewController)

public:
    // Runs on the new engine before the app's entry point (launch route, plugins).
    using EngineSetup = std::function<void(Engine&)>;

    EngineViewController(int width, int height, const EngineProject& project, EngineSetup setup = {});
    ~EngineViewController();

    // Both null when creation failed; errorString() then says why.
    Engine* engine() const { return m_engine.get(); }
    EngineView* view() const { return m_view; }
    const QString& errorString() const { return m_error; }

    void forceRedraw();
    void reloadSystemFonts();
    void runAfterNextFrame(std::function<void()> callback);
    // A top-level window event offered to the engine first: a value when it handled it.
    std::optional<bool> handleTopLevelEvent(QEvent* event);

private:
    void fail(const QString& message);

    QLibrary m_module;
    std::unique_ptr<Engine> m_engine;
    QPointer<EngineView> m_view;
    QString m_error;
};

} // namespace orvanta::engine
