#pragma once

#include "features/bots/bot_section_page.h"

class QGridLayout;
class QPushButton;

namespace orvanta::bots {

// The support section of a bot: the support button of its menu, the
// contact details it shows, whether it suggests FAQ answers before a ticket,
// and links to the FAQ and the support tickets. A save reloads the section,
// so the form shows what the backend stored.
class TelegramSupportPage final : public BotSectionPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TelegramSupportPage)

public:
    TelegramSupportPage(SessionState& session, bool bale);
    ~TelegramSupportPage() override;

    QPushButton* faqLink() const { return m_faq; }
    QPushButton* ticketsLink() const { return m_tickets; }
    // The three cards as laid out now, in reading order (a test's view).
    QList<QWidget*> cardOrder() const;

    static Json valuesOf(const Json& section);
    static Json bodyOf(const Json& values);

protected:
    EditSession::Save saveRequest() override;

private:
    QWidget* buildContent();
    void arrange();
    void openRoute(int route);

    QWidget* m_settings = nullptr;
    QWidget* m_contact = nullptr;
    QWidget* m_links = nullptr;
    QGridLayout* m_cards = nullptr;
    QWidget* m_phone = nullptr;
    QWidget* m_hours = nullptr;
    QGridLayout* m_phoneHours = nullptr;
    QPushButton* m_faq = nullptr;
    QPushButton* m_tickets = nullptr;
};

} // namespace orvanta::bots
