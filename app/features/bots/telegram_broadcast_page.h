#pragma once

#include "core/widgets/app_page.h"
#include "core/widgets/app_breakpoints.h"
#include "core/widgets/customer_message_dialog.h"
#include "features/bots/broadcast_filters.h"

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTimer;
class QToolButton;
class QVBoxLayout;

namespace orvanta {
class PageState;
class RecordListView;
class SessionState;
class TelegramTextView;
namespace answer {
struct ListPage;
}
} // namespace orvanta

namespace orvanta::bots {

// A message through the store's bot to the customers the filters choose: a
// count and a paged preview of them, the composer shared with the order
// pages, and the broadcast's progress until it is done or failed. A send
// goes out once; only the answer for the filters on screen counts. No record
// the page can read names a broadcast it sent without knowing its id: after
// one whose answer was lost, the composer keeps its message and a send asks
// before it goes again.
class TelegramBroadcastPage final : public AppPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TelegramBroadcastPage)

public:
    static constexpr int perPage = 20;

    TelegramBroadcastPage(SessionState& session, bool bale);
    ~TelegramBroadcastPage() override;

    const BroadcastFilters& filters() const { return m_filters; }
    // Changes a filter as its control does, then loads the audience after
    // the pause of a burst.
    void changeFilters(const std::function<void(BroadcastFilters&)>& change);
    std::optional<qint64> total() const { return m_total; }
    const Json& broadcast() const { return m_broadcast; }
    bool isPolling() const;
    // A message whose send failed or whose outcome is not known: the composer
    // opens with it.
    const std::optional<CustomerMessageDraft>& unsent() const { return m_unsent; }
    // The last send's answer was lost: whether it was queued is not known.
    bool isOutcomeUnknown() const { return m_outcomeUnknown; }

    QComboBox* segmentBox() const { return m_segment; }
    QComboBox* lastOrderBox() const { return m_lastOrder; }
    QComboBox* cityBox() const { return m_city; }
    QComboBox* tierBox() const { return m_tier; }
    QWidget* categoryChips() const { return m_chips; }
    QCheckBox* abandonedSwitch() const { return m_abandoned; }
    QCheckBox* walletSwitch() const { return m_wallet; }
    QPushButton* sendButton() const { return m_send; }
    QPushButton* bottomSendButton() const { return m_bottomSend; }
    QPushButton* moreButton() const { return m_more; }
    QToolButton* refreshButton() const { return m_refresh; }
    QLabel* countLabel() const { return m_count; }
    QLabel* audienceStatus() const { return m_audienceLine; }
    QLabel* audienceError() const { return m_error; }
    RecordListView* audienceList() const { return m_list; }
    QWidget* statusCard() const { return m_statusCard; }
    QLabel* statusLine() const { return m_statusLine; }
    QLabel* progressLine() const { return m_progressLine; }
    QProgressBar* progressBar() const { return m_progress; }
    TelegramTextView* bodyView() const { return m_body; }
    PageState& audienceState() const { return *m_audience; }

    void refreshAll();
    // Follows a broadcast's progress until it is done or failed.
    void follow(qint64 id) { startPolling(id); }
    void loadMore();
    void composeAndSend();

    // The status line and the bar's fill of a broadcast record.
    static QString statusText(const Json& record);
    // The status line while the last send's outcome is not known, and the
    // note under it.
    static QString unknownStatusText();
    static QString unknownNoteText();
    static double progressOf(const Json& record);

protected:
    OwnedTask<> load(LoadMode mode) override;
    void render() override;

private:
    QWidget* filtersCard();
    QWidget* audienceCard();
    QWidget* statusCardWidget();
    void arrange(AppBreakpoints::WidthClass widthClass);
    void refreshControls();
    void refreshOptions();
    void refreshAudience();
    void refreshStatus();
    void showStatusCard();
    OwnedTask<> loadOptions();
    OwnedTask<> loadAudience();
    OwnedTask<> loadNextPage();
    OwnedTask<> send();
    OwnedTask<> poll();
    void startPolling(qint64 id);
    void stopPolling();
    void sendOutcomeUnknown(const QString& body);
    QCoro::Task<Json> audiencePage(int page);
    void takeAudience(answer::ListPage&& page, bool first);

    SessionState& m_session;
    const bool m_bale;
    BroadcastFilters m_filters;
    Json m_cities = Json::array();
    Json m_categories = Json::array();
    Json m_tiers = Json::array();
    std::optional<qint64> m_total;
    Json m_broadcast;
    std::optional<qint64> m_pollId;
    std::optional<CustomerMessageDraft> m_unsent;
    bool m_outcomeUnknown = false;
    // The message of the send whose outcome is not known.
    QString m_unknownBody;

    PageState* m_options;
    PageState* m_audience;
    PageState* m_poll;
    QTimer* m_debounce;
    QTimer* m_pollTimer;

    QStackedWidget* m_layouts = nullptr;
    QVBoxLayout* m_side = nullptr;
    QVBoxLayout* m_main = nullptr;
    QVBoxLayout* m_single = nullptr;
    QWidget* m_wide = nullptr;
    QWidget* m_compact = nullptr;
    QLabel* m_sideTitle = nullptr;
    QLabel* m_sideIntro = nullptr;
    QLabel* m_compactIntro = nullptr;
    QWidget* m_bottomBar = nullptr;
    std::optional<AppBreakpoints::WidthClass> m_laidOut;

    QWidget* m_filtersCard = nullptr;
    QWidget* m_audienceCard = nullptr;
    QWidget* m_statusCard = nullptr;
    QComboBox* m_segment = nullptr;
    QComboBox* m_lastOrder = nullptr;
    QComboBox* m_city = nullptr;
    QLabel* m_noCities = nullptr;
    QWidget* m_tierBlock = nullptr;
    QComboBox* m_tier = nullptr;
    QWidget* m_chips = nullptr;
    QLabel* m_noCategories = nullptr;
    QCheckBox* m_abandoned = nullptr;
    QCheckBox* m_wallet = nullptr;
    QLabel* m_count = nullptr;
    QPushButton* m_send = nullptr;
    QPushButton* m_bottomSend = nullptr;
    QToolButton* m_refresh = nullptr;
    QLabel* m_audienceLine = nullptr;
    QLabel* m_error = nullptr;
    RecordListView* m_list = nullptr;
    QLabel* m_empty = nullptr;
    QPushButton* m_more = nullptr;
    QLabel* m_statusLine = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_progressLine = nullptr;
    QLabel* m_bodyHeading = nullptr;
    TelegramTextView* m_body = nullptr;
};

} // namespace orvanta::bots
