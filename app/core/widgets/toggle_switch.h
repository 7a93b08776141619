#pragma once

#include <QAbstractButton>

namespace orvanta::ui {

// A painted on/off switch: a checkable button drawn as a track with a thumb
// at its end edge when on (mirrored in right to left). For a switch that
// saves at once, InstantControl::toggle puts it back when the save fails.
class ToggleSwitch final : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ToggleSwitch)

public:
    explicit ToggleSwitch(QWidget* parent = nullptr);

    QSize sizeHint() const override { return {52, 32}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void checkStateSet() override;
};

} // namespace orvanta::ui
