#pragma once

#include <QCoroTask>
#include <QWidget>

class QRadioButton;

namespace orvanta {

class LocaleController;

// The language choice: a heading and the radios "فارسی" and "English", the
// current language selected. Choosing one sets it and closes the sheet.
class LanguageSheet final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LanguageSheet)

public:
    explicit LanguageSheet(LocaleController& controller, QWidget* parent = nullptr);

    QRadioButton* persianButton() const { return m_fa; }
    QRadioButton* englishButton() const { return m_en; }

private:
    QRadioButton* m_fa;
    QRadioButton* m_en;
};

QCoro::Task<> showLanguageSheet(QWidget* context, LocaleController& controller);

} // namespace orvanta
