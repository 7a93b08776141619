#pragma once

#include <QLocale>
#include <QObject>
#include <QString>

namespace orvanta {

class Prefs;

// The app's language: Persian (the default, right to left) or English. The
// root registers its controller as current() so that code without a screen
// (formatters, labels) can read the language; Persian when none is registered.
class LocaleController final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LocaleController)

public:
    static constexpr auto prefKey = "app_locale";

    explicit LocaleController(Prefs& prefs, QObject* parent = nullptr);
    ~LocaleController() override;

    static LocaleController* current();
    void registerAsCurrent();

    bool isFa() const { return m_fa; }
    Qt::LayoutDirection textDirection() const { return m_fa ? Qt::RightToLeft : Qt::LeftToRight; }
    QLocale locale() const;
    // "fa" or "en".
    QString languageCode() const;

    // Reads the saved language (exactly "en" is English, anything else
    // Persian) and always notifies.
    void load();
    void load(Prefs& prefs);

    // "en" selects English, any other code Persian. A change notifies, then
    // saves; choosing the current language does nothing at all.
    void setLocale(const QString& code);

signals:
    void changed();

private:
    Prefs& m_prefs;
    bool m_fa = true;
};

} // namespace orvanta
