#pragma once

#include "features/bots/bot_page.h"

namespace orvanta::bots {

// A bot page whose form edits one section held as an object (notifications,
// support): it loads the section into the form through the page's reading of
// it, and offers the plain save of the form's body.
class BotSectionPage : public BotPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BotSectionPage)

public:
    using Reading = Json (*)(const Json& value);

    // `valuesOf` reads a section value into the form's values; `bodyOf`
    // writes what a save sends for them.
    BotSectionPage(SessionState& session, bool bale, const QString& title, const QString& objectName, QString sectionKey,
                   Reading valuesOf, Reading bodyOf);
    ~BotSectionPage() override;

protected:
    BotSection section() const { return BotPage::section(m_sectionKey); }
    // Puts the page's column in its scrolling body and loads the section;
    // the last step of a page's constructor.
    void setBody(QWidget* column, const QString& scrollName);

    OwnedTask<> load(LoadMode mode) override;
    // The loaded values into the form; a page that resets more does it here.
    virtual void showLoaded(const Json& values);
    // The save of the form's body; `reload` reads the section back after it.
    EditSession::Save plainSave(bool reload) const;

    Reading valuesOf() const { return m_valuesOf; }
    Reading bodyOf() const { return m_bodyOf; }

private:
    QString m_sectionKey;
    Reading m_valuesOf;
    Reading m_bodyOf;
};

} // namespace orvanta::bots
