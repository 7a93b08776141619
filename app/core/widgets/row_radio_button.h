#pragma once

#include <QRadioButton>

namespace orvanta::ui {

// A radio row that answers a click anywhere on it, not only on its text.
class RowRadioButton final : public QRadioButton
{
public:
    using QRadioButton::QRadioButton;
    ~RowRadioButton() override;

protected:
    bool hitButton(const QPoint& pos) const override;
};

} // namespace orvanta::ui
