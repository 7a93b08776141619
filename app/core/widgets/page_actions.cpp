/*
 * Carries a page's write from press to told result. run() takes the busy state through a
 * BusyScope, or checks one already held, and perform() then does the look-up, the request or
 * steps, the snack bar and the reload. While the page is busy, setBusy() keeps the guarded
 * controls disabled. A SaveSteps made for each perform() gathers step labels, which shape the
 * failure or the final text. A create whose outcome stays unknown is kept in m_unsettled under its
 * writeKey, and the next perform() with that key looks for it before anything is sent.
 */
#include "core/widgets/page_actions.h"

#include "core/api/answer_reader.h"
#include "core/api/api_exception.h"
#include "core/l10n/app_localizations.h"
#include "core/widgets/app_dialog.h"
#include "core/widgets/snack_bar_host.h"

#include <QDialog>
#include <QWidget>

namespace orvanta {

namespace {

QString quoted(const QString& label)
{
    return AppLocalizations::current().pick(QStringLiteral("«%1»"), QStringLiteral("“%1”")).arg(label);
}

QString quotedList(const QStringList& labels)
{
    QStringList parts;
    for (const QString& label : labels)
        parts << quoted(label);
    return parts.join(AppLocalizations::current().pick(QStringLiteral("، "), QStringLiteral(", ")));
}

// "“Create product” was done, but “Photo 2” failed: …" — what landed before
// the step that failed, so the user knows what to do again.
QString accountOf(const QStringList& landed, const QString& failed, const QString& reason)
{
    const AppLocalizations& l10n = AppLocalizations::current();
    if (landed.isEmpty())
        return reason;
    // The arg() with several arguments fills the places in one pass, so a "%2" inside a label or a
    // reason stays as it is.
    return l10n.pick(QStringLiteral("%1 انجام شد، اما %2 ناموفق بود: %3"), QStringLiteral("%1 done, but %2 failed: %3"))
        .arg(quotedList(landed), quoted(failed), reason);
}

} // namespace

BusyScope::BusyScope(PageActions* actions)
{
    // When begin() refuses, m_actions stays null, so this scope's destructor cannot end the hold
    // of the work that came first.
    if (actions && actions->begin())
        m_actions = actions;
}

BusyScope::BusyScope(BusyScope&& other) noexcept
    : m_actions(std::exchange(other.m_actions, nullptr))
{
}

BusyScope& BusyScope::operator=(BusyScope&& other) noexcept
{
    if (this != &other) {
        // The hold this scope already has must end first; overwriting the pointer would leave that
        // page busy with nobody to release it.
        release();
        m_actions = std::exchange(other.m_actions, nullptr);
    }
    return *this;
}

BusyScope::~BusyScope()
{
    release();
}

void BusyScope::release()
{
    // The pointer is cleared before end() runs, so a second release() or the destructor does
    // nothing and cannot end a later holder's busy state.
    if (PageActions* actions = std::exchange(m_actions, nullptr))
        actions->end();
}

SaveSteps::SaveSteps(PageActions* actions)
    : m_actions(actions)
{
}

void SaveSteps::setTotal(int total)
{
    m_total = total;
    // done() counts landed and failed optional steps together: with a total of 3, one landed and
    // one failed optional step report 2 of 3.
    if (m_actions)
        emit m_actions->progress(done(), m_total, {});
}

void SaveSteps::landed(const QString& label)
{
    m_landed << label;
    if (m_actions)
        emit m_actions->progress(done(), m_total, label);
}

void SaveSteps::failedOptional(const QString& label, const QString& reason)
{
    // Kept already quoted and with its reason, while m_landed keeps bare labels that quotedList()
    // quotes later.
    m_failedOptional << quoted(label) + QStringLiteral(": ") + reason;
    if (m_actions)
        emit m_actions->progress(done(), m_total, label);
}

void SaveSteps::failedAt(const QString& label, const ApiException& failure) const
{
    // Status code and unknown outcome are carried over with the new message, because perform()
    // decides on look-up and reload by outcomeUnknown().
    ApiException account(accountOf(m_landed, label, failure.message()), failure.statusCode(), failure.outcomeUnknown());
    account.setFieldErrors(failure.fieldErrors());
    account.setReason(failure.reason());
    throw account;
}

QString SaveSteps::optionalFailures() const
{
    if (m_failedOptional.isEmpty())
        return {};
    const AppLocalizations& l10n = AppLocalizations::current();
    const QString failed = m_failedOptional.join(l10n.pick(QStringLiteral("؛ "), QStringLiteral("; ")));
    // With nothing landed, the "done, but" wording would start with an empty list.
    if (m_landed.isEmpty())
        return l10n.pick(QStringLiteral("ناموفق بود: %1"), QStringLiteral("Failed: %1")).arg(failed);
    return l10n.pick(QStringLiteral("%1 انجام شد، اما ناموفق بود: %2"), QStringLiteral("%1 done, but failed: %2"))
        .arg(quotedList(m_landed), failed);
}

PageActions::PageActions(QWidget* page)
    : QObject(page)
    , m_page(page)
{
}

PageActions::~PageActions() = default;

void PageActions::guard(QWidget* control)
{
    if (!control)
        return;
    m_guarded.removeAll(nullptr);
    if (m_guarded.contains(control))
        return;
    m_guarded.append(control);
    // A control guarded in the middle of a write is disabled at once and noted, so the end of that
    // write enables it again.
    if (m_busy && control->isEnabled()) {
        control->setEnabled(false);
        m_disabledByUs.append(control);
    }
}

bool PageActions::begin()
{
    if (m_busy)
        return false;
    setBusy(true);
    return true;
}

void PageActions::end()
{
    setBusy(false);
}

void PageActions::setBusy(bool busy)
{
    // A repeated call with the same state changes nothing and emits nothing.
    if (m_busy == busy)
        return;
    m_busy = busy;
    if (busy) {
        // Drops controls deleted since the last write; the loop below uses each pointer without a
        // null check.
        m_guarded.removeAll(nullptr);
        for (const QPointer<QWidget>& control : std::as_const(m_guarded)) {
            // A control the page had already disabled is not noted, so it stays disabled when the
            // write ends.
            if (control->isEnabled()) {
                control->setEnabled(false);
                m_disabledByUs.append(control);
            }
        }
    } else {
        for (const QPointer<QWidget>& control : std::as_const(m_disabledByUs)) {
            // A control may have been deleted while the write ran.
            if (control)
                control->setEnabled(true);
        }
        m_disabledByUs.clear();
    }
    emit busyChanged(busy);
}

void PageActions::tell(const QString& text) const
{
    tell(text, SnackTone::neutral);
}

void PageActions::tell(const QString& text, SnackTone tone) const
{
    // An action without a success text therefore ends with no snack bar.
    if (text.isEmpty())
        return;
    if (SnackBarHost* host = SnackBarHost::of(m_page))
        host->show(text, tone);
}

OwnedTask<> PageActions::reload()
{
    if (m_reload)
        co_await m_reload();
}

OwnedTask<std::optional<Json>> PageActions::run(Action action)
{
    // The scope lives in the coroutine frame, so the page stays busy through the request and the
    // reload, and is released on an exception too.
    BusyScope scope = hold();
    if (!scope)
        co_return std::nullopt;
    co_return co_await perform(std::move(action));
}

OwnedTask<std::optional<Json>> PageActions::run(Action action, const BusyScope& held)
{
    // A scope that was released, moved from or belongs to other actions fails here, and nothing is
    // sent.
    if (!held.holds(*this))
        co_return std::nullopt;
    co_return co_await perform(std::move(action));
}

QString PageActions::notArrivedText()
{
    return AppLocalizations::current().pick(QStringLiteral("به سرور نرسید؛ دوباره بفرستید."),
                                            QStringLiteral("It did not reach the server; send it again."));
}

QString PageActions::unsettledText()
{
    return answer::unknownOutcomeText();
}

QString PageActions::earlierArrivedText()
{
    return AppLocalizations::current().pick(QStringLiteral("ارسال قبلی رسیده بود؛ آنچه پس از آن تغییر دادید هنوز ارسال نشده است."),
                                            QStringLiteral("The earlier send had arrived; what you changed after it has not been sent."));
}

QCoro::Task<PageActions::Looked> PageActions::lookUp(Lookup lookup)
{
    try {
        // An empty answer with both flags false means the records were read and the write is not
        // there.
        co_return Looked{.answer = co_await lookup()};
    } catch (const ApiException& e) {
        co_return Looked{.unreadable = !answer::isCannotTell(e), .cannotTell = answer::isCannotTell(e)};
    } catch (const std::exception&) {
        // An answer it cannot read settles nothing either.
        co_return Looked{.unreadable = true};
    }
}

void PageActions::setUnsettled(const QString& writeKey, std::optional<Unsettled> write)
{
    const bool was = m_unsettled.contains(writeKey);
    if (write)
        m_unsettled.insert(writeKey, std::move(*write));
    else
        m_unsettled.remove(writeKey);
    // Emitted when the key comes or goes, not when an entry is replaced by a newer one.
    if (was != m_unsettled.contains(writeKey))
        emit unsettledChanged();
}

OwnedTask<bool> PageActions::askSendAgain()
{
    const AppLocalizations& l10n = AppLocalizations::current();
    ScopedDialog<AppDialog> dialog(new AppDialog(m_page, QStringLiteral("sendAgainDialog"),
                                                 l10n.pick(QStringLiteral("دوباره ارسال شود؟"), QStringLiteral("Send it again?"))));
    dialog->addText(l10n.pick(QStringLiteral("معلوم نیست ارسال قبلی رسید یا نه و از روی آنچه ثبت شده نمی‌توان فهمید. "
                                             "شاید رسیده باشد و ارسال دوباره دو تا ثبت کند."),
                              QStringLiteral("It is not known whether the earlier send arrived, and what is recorded cannot tell. "
                                             "It may have arrived, and sending again may record it twice.")));
    dialog->addConfirmActions(l10n.pick(QStringLiteral("باز هم ارسال شود"), QStringLiteral("Send anyway")));
    // Closing the dialog in any way but accepting it counts as no.
    co_return co_await dialog.exec() == QDialog::Accepted;
}

OwnedTask<std::optional<Json>> PageActions::perform(Action action)
{
    // Lives in this frame for the whole action, so the reference given to action.steps stays valid
    // across its awaits.
    SaveSteps steps(this);
    std::optional<Json> reply;
    std::optional<ApiException> failure;
    // A save made of steps alone has no request, so it skips the look-ups even if a lookup is set.
    const bool creates = action.lookup && action.request;
    if (creates && isUnsettled(action.writeKey)) {
        // Its last send may have landed: looked for (with what that send
        // carried) before anything goes again.
        const Unsettled earlier = m_unsettled.value(action.writeKey);
        // Uses the look-up stored with the earlier send, since this press may carry other values.
        const Looked looked = co_await lookUp(earlier.lookup);
        if (looked.unreadable) {
            // Setting failure skips the send below; the key stays unsettled, so the next press
            // looks again.
            failure = ApiException(unsettledText(), 0, true);
        } else if (looked.cannotTell) {
            // Read, and still no way to tell: only the user can decide.
            if (!co_await askSendAgain())
                co_return std::nullopt;
            setUnsettled(action.writeKey, std::nullopt);
        } else {
            setUnsettled(action.writeKey, std::nullopt);
            // Say "A" was sent and "B" is typed now: finding "A" goes to onEarlier and "B" is not
            // sent. Had the press carried "A" again, the found answer would become the reply. With
            // nothing found, reply stays empty and the request goes out below.
            if (looked.answer && earlier.sent != action.sent) {
                // What arrived is the earlier write: what changed since stays
                // with the page, not sent and not told as sent.
                if (action.onEarlier)
                    action.onEarlier(*looked.answer, earlier.sent);
                co_await reload();
                tell(earlierArrivedText());
                co_return std::nullopt;
            }
            reply = looked.answer;
        }
    }
    if (!reply && !failure) {
        try {
            if (action.steps)
                reply = co_await action.steps(steps);
            else
                reply = co_await action.request();
        } catch (const ApiException& e) {
            // Copied out because co_await is not allowed inside a catch handler, and the look-up
            // and reload below both wait.
            failure = e;
        }
        // A plain refusal skips this: the outcome is known, so there is nothing to look for.
        if (creates && failure && failure->outcomeUnknown()) {
            const Looked looked = co_await lookUp(action.lookup);
            if (looked.unreadable || looked.cannotTell) {
                failure = ApiException(unsettledText(), 0, true);
                // Stores what this send carried, for the next press to look up and compare.
                setUnsettled(action.writeKey, Unsettled{action.lookup, action.sent});
            } else if (looked.answer) {
                // The write did land, so the lost answer is treated as a success from here on.
                failure.reset();
                reply = looked.answer;
            } else {
                // No entry is left under this key, so the next press sends at once.
                failure = ApiException(notArrivedText(), 0);
            }
        }
    }
    if (failure) {
        tell(failure->message(), SnackTone::error);
        if (action.onFailure)
            action.onFailure(*failure);
        // The write may have reached the backend (or an earlier step did):
        // what the page shows tells the user what happened before they try again.
        if (failure->outcomeUnknown() || !steps.landed().isEmpty())
            co_await reload();
        co_return std::nullopt;
    }
    // reply holds a value here: each path without one has set failure or returned.
    if (action.onSuccess)
        action.onSuccess(*reply);
    if (action.reload)
        co_await reload();
    QString text = action.successText;
    if (action.preferAnswerMessage) {
        if (const QString message = json::text(*reply, "message"); !message.isEmpty())
            text = message;
    }
    // Success only after success: a step that failed on the way is told instead.
    const QString failures = steps.optionalFailures();
    // Failed optional steps change the text and tone only; the reply is still returned, so the
    // caller sees the save as done.
    tell(failures.isEmpty() ? text : failures, failures.isEmpty() ? SnackTone::success : SnackTone::error);
    co_return reply;
}

} // namespace orvanta
