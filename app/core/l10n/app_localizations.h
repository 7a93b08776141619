#pragma once

#include <QString>

namespace orvanta {

// Which language a screen shows. Screens hold both forms of every text and
// pick one; the classes carry no texts of their own.
class AppLocalizations
{
    Q_DISABLE_COPY_MOVE(AppLocalizations)

public:
    virtual ~AppLocalizations() = default;

    // "fa" or "en"; any other code throws std::invalid_argument.
    static const AppLocalizations& lookup(const QString& languageCode);
    // The language of LocaleController::current(), Persian when none is registered.
    static const AppLocalizations& current();

    virtual bool isFa() const = 0;
    virtual QString languageCode() const = 0;
    Qt::LayoutDirection textDirection() const { return isFa() ? Qt::RightToLeft : Qt::LeftToRight; }

    QString pick(const QString& fa, const QString& en) const { return isFa() ? fa : en; }

protected:
    AppLocalizations() = default;
};

class AppLocalizationsFa final : public AppLocalizations
{
public:
    AppLocalizationsFa() = default;
    bool isFa() const override { return true; }
    QString languageCode() const override { return QStringLiteral("fa"); }
};

class AppLocalizationsEn final : public AppLocalizations
{
public:
    AppLocalizationsEn() = default;
    bool isFa() const override { return false; }
    QString languageCode() const override { return QStringLiteral("en"); }
};

} // namespace orvanta
