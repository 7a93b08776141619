#pragma once

#include "host_window.h"

#include "engine/engine_project.h"
#include "engine/engine_view_controller.h"

#include <memory>

namespace orvanta::host {

// The main window: the engine's view as its content, shown once the app's
// first frame is drawn.
class EngineHostWindow final : public HostWindow
{
    Q_DISABLE_COPY_MOVE(EngineHostWindow)

public:
    explicit EngineHostWindow(engine::EngineProject project);
    ~EngineHostWindow() override;

    engine::EngineViewController* controller() const { return m_controller.get(); }
    engine::Engine* engine() const { return m_controller ? m_controller->engine() : nullptr; }

    // A link a later start handed over: the app gets it and the window comes to the front.
    void openLink(const QString& link);

protected:
    std::optional<bool> handleEvent(QEvent* event) override;
    bool onCreated() override;
    void onDestroyed() override;

private:
    void prepareEngine(engine::Engine& engine) const;

    engine::EngineProject m_project;
    std::unique_ptr<engine::EngineViewController> m_controller;
};

} // namespace orvanta::host
