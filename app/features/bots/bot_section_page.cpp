/*
 * Loads and saves one keyed section of a bot's settings as a form, using two functions given at
 * construction: one turns the stored record into form values, the other turns values into the
 * body.
 */
#include "features/bots/bot_section_page.h"

#include "core/api/api_client.h"
#include "core/page/page_state.h"
#include "core/session/session_state.h"

namespace orvanta::bots {

BotSectionPage::BotSectionPage(SessionState& session, bool bale, const QString& title, const QString& objectName,
                               QString sectionKey, Reading valuesOf, Reading bodyOf)
    : BotPage(session, bale, title, objectName)
    , m_sectionKey(std::move(sectionKey))
    , m_valuesOf(valuesOf)
    , m_bodyOf(bodyOf)
{
}

BotSectionPage::~BotSectionPage() = default;

void BotSectionPage::setBody(QWidget* column, const QString& scrollName)
{
    setContent(form_ui::scrollingBody(column, scrollName));
    // Comes last, so that the fields are built before loaded values arrive.
    reload();
}

OwnedTask<> BotSectionPage::load(LoadMode mode)
{
    const BotSection value = section();
    const Reading read = m_valuesOf;
    ApiClient& api = session().api();
    co_await form().load(
        mode, [value, &api] { return value.get(api); }, value.shape(), [read](const Json& record) { return read(record); },
        [this](Json&& values) { showLoaded(values); });
}

void BotSectionPage::showLoaded(const Json& values)
{
    form().setLoaded(values);
}

EditSession::Save BotSectionPage::plainSave(bool reload) const
{
    // The request runs after this method has returned, so the section and the function are
    // captured as copies, and the api by reference.
    const BotSection value = section();
    const Reading write = m_bodyOf;
    ApiClient& api = session().api();
    return {.request = [value, write, &api](const Json& values) { return value.put(api, write(values)); },
            .successText = savedText(),
            .reload = reload};
}

} // namespace orvanta::bots
