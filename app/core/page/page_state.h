#pragma once

#include "core/api/answer_reader.h"
#include "core/api/api_exception.h"
#include "core/async/owned_task.h"
#include "core/json.h"

#include <QCoroTask>
#include <QLoggingCategory>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <type_traits>

namespace orvanta {

Q_DECLARE_LOGGING_CATEGORY(lcPageState)

enum class LoadMode {
    // The loading view until the answer; a failure shows the error view.
    loud,
    // What is on screen stays until the answer; a failure shows the error view.
    quiet,
    // What is on screen stays; a failure with content on screen keeps it and
    // only tells (notice), without content it shows the error view.
    background,
};

// What a page shows (loading, an error with retry, or its content) and the
// bookkeeping of its loads: every load has a generation and only the answer
// of the latest one is applied; a next page joins only the list it was asked
// for. Pages keep their records themselves; the state tells them when to.
class PageState final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PageState)

public:
    enum class Status { loading, error, content };

    explicit PageState(QObject* parent = nullptr);
    ~PageState() override;

    Status status() const { return m_status; }
    bool isLoading() const { return m_status == Status::loading; }
    bool hasContent() const { return m_status == Status::content; }
    bool hasError() const { return m_status == Status::error; }
    const QString& errorMessage() const { return m_error; }
    // A load of any mode is on its way.
    bool isFetching() const { return m_fetching; }
    // The number of the latest load: an answer fetched before it began (a
    // poll's) is older than what the page shows.
    quint64 generation() const { return m_generation; }

    // Shows content without loading anything (a page that has nothing to
    // fetch, or that got its record handed over).
    void setContent();

    // request() is sent, read(answer) turns the answer into a value (throwing
    // ApiException, e.g. through answer::dataObject, when it has the wrong
    // shape), and apply(value) stores it, all only for the latest load.
    // Completes with whether the answer was applied. A background load while
    // another load is on its way sends nothing: that load asks for what the
    // page shows now, and a background one that failed must not take its place.
    // The answer is usually the body (Json); a request that gathers several
    // reads may give any value, which read() takes.
    template<typename Request, typename Read, typename Apply>
    OwnedTask<bool> load(LoadMode mode, Request request, Read read, Apply apply);

    // A paged list: page 1 through load(); later pages through loadMore().
    // request(page) fetches one page.
    using PageRequest = std::function<QCoro::Task<Json>(int page)>;
    OwnedTask<bool> loadList(LoadMode mode, PageRequest request, std::function<void(answer::ListPage&&)> apply);
    // For a list whose request asks for the page it is given: a quiet or
    // background loadList() brings back every page shown, one after another,
    // and applies them together as one list, so the rows on screen stay (back
    // from one of them, after a write, a new record). A later page that fails
    // ends the run: the pages before it are shown, the failure told (notice)
    // and the next page asked again as a next page is.
    void setReloadsPagesShown(bool on) { m_reloadsPagesShown = on; }
    // The next page, appended by append(); does nothing without a next page,
    // while one is on its way or while the list itself loads. A failure tells
    // (notice) and keeps the page number, so the next try asks for it again.
    OwnedTask<bool> loadMore(PageRequest request, std::function<void(answer::ListPage&&)> append);

    // The first page of the list came with another answer (a page that loads
    // several things at once): it is this list's page 1 now, shown as
    // content, and any load of the list on its way is dropped.
    void setFirstPage(const answer::ListPage& page);

    int page() const { return m_page; }
    std::optional<int> lastPage() const { return m_lastPage; }
    std::optional<qint64> total() const { return m_total; }
    bool isLoadingMore() const { return m_loadingMore; }
    bool canLoadMore() const;

    // Makes every answer on its way stale (the page changed what it asks for
    // and will load again, or is going away).
    void invalidate();

signals:
    // Status, error, or paging changed: the page redraws what depends on them.
    void changed();
    // A message for a snack bar: a failed next page or background load.
    void notice(const QString& message);

private:
    quint64 begin(LoadMode mode);
    void fail(quint64 generation, LoadMode mode, const QString& message);
    void succeed(quint64 generation);
    void applyPaging(const answer::ListPage& page, bool first);
    OwnedTask<bool> reloadPages(LoadMode mode, int pages, PageRequest request, std::function<void(answer::ListPage&&)> apply);
    bool isCurrent(quint64 generation) const { return generation == m_generation; }

    Status m_status = Status::loading;
    QString m_error;
    quint64 m_generation = 0;
    bool m_fetching = false;
    int m_page = 1;
    std::optional<int> m_lastPage;
    std::optional<qint64> m_total;
    bool m_loadingMore = false;
    bool m_reloadsPagesShown = false;
};

template<typename Request, typename Read, typename Apply>
OwnedTask<bool> PageState::load(LoadMode mode, Request request, Read read, Apply apply)
{
    using Answer = typename std::invoke_result_t<Request&>::value_type;
    using Value = std::invoke_result_t<Read, const Answer&>;
    if (mode == LoadMode::background && m_fetching)
        co_return false;
    const quint64 generation = begin(mode);
    std::optional<Value> value;
    QString failure;
    try {
        const Answer reply = co_await request();
        if (!isCurrent(generation))
            co_return false;
        value.emplace(read(reply));
    } catch (const ApiException& e) {
        failure = e.message();
    } catch (const std::exception& e) {
        // A reader that trips over the answer is an unreadable answer.
        qCWarning(lcPageState) << "unreadable answer:" << e.what();
        failure = answer::unreadableMessage();
    }
    if (!value) {
        fail(generation, mode, failure);
        co_return false;
    }
    apply(std::move(*value));
    succeed(generation);
    co_return true;
}

} // namespace orvanta
