#pragma once

#include "api/ListPage.h"
#include "framework/Action.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

/// The paged part of a list page (messages, bills): the rows loaded so far and where loading
/// stands. `Row` has `index`, `showDetail`, `isUiLast`, a static `fromRecord(map, index)`, a
/// `key()` that names the record and `keyIsContent`: false where the key is the record's id
/// (empty when it has none), true where it is the whole row (see `Paging::append`).
template <class Row> struct PagedList {
    bool isInitRequesting = false;
    bool noMoreData = false;
    bool isLoadingMore = false;
    qint64 total = 0;
    QList<Row> items;
    /// Rows the service has handed out for this list, usable or not: the next page starts there.
    int served = 0;
    /// Loaded rows that have since left the service's filtered list (read while "only unread").
    int dropped = 0;
    /// Counts first-page requests: an answer to an older one is not applied.
    int generation = 0;
    /// Counts ended refreshes, so the view closes its pull-down header.
    int refreshEnds = 0;
    bool operator==(const PagedList &) const = default;

    /// Where the next page starts in the service's list.
    int nextOffset() const { return std::max(0, served - dropped); }
};

/// An answer for one page request, tagged with the first-page request it belongs to.
struct PageLoad {
    int generation = 0;
    std::optional<ListPage> page; // none: refused or unreadable
};

/// The paged list's own actions; the page mounts the list as a component, so its reducer sees them.
enum class PagedListAction {
    initRequest,     // optional payload: the page's own (the message filter); loads the first page
    loadMore,        // no payload: loads the next page
    initRequesting,  // int: the generation of the request that starts
    firstPageLoaded, // PageLoad
    loadingMore,     // bool
    morePageLoaded,  // PageLoad
    toggleDetail,    // int: the row index
};

struct PagedListActionCreator {
    static Action initRequest() { return Action(PagedListAction::initRequest); }
    static Action loadMore() { return Action(PagedListAction::loadMore); }
    static Action initRequesting(int generation) { return Action(PagedListAction::initRequesting, generation); }
    static Action firstPageLoaded(PageLoad load) { return Action(PagedListAction::firstPageLoaded, std::move(load)); }
    static Action loadingMore(bool on) { return Action(PagedListAction::loadingMore, on); }
    static Action morePageLoaded(PageLoad load) { return Action(PagedListAction::morePageLoaded, std::move(load)); }
    static Action toggleDetail(int index) { return Action(PagedListAction::toggleDetail, index); }
};

/// The pure steps of a paged list.
namespace Paging {

/// A first-page request starts: the flags clear, the rows stay until the answer replaces them.
template <class Row> PagedList<Row> initRequesting(const PagedList<Row> &s, const int &generation) {
    PagedList<Row> n = s;
    n.generation = generation;
    n.isInitRequesting = true;
    n.noMoreData = false;
    n.isLoadingMore = false;
    return n;
}

/// Appends the usable rows of `page`, leaving out any record already shown (a row that moved down
/// the service's list because a new one arrived, or a service that answers every offset with the
/// same rows), and decides whether more remain. Where a row's key is its content
/// (`Row::keyIsContent`, rows without an id), twins within one answer are records of their own:
/// a page leaves out only as many rows of one content as the list already shows.
template <class Row> PagedList<Row> append(PagedList<Row> n, const ListPage &page) {
    QHash<QString, int> shown; // key → rows shown with it
    for (const Row &r : n.items)
        if (const QString k = r.key(); !k.isEmpty())
            ++shown[k];
    QHash<QString, int> inPage;
    const qsizetype before = n.items.size();
    for (const QVariantMap &record : page.rows) {
        Row row = Row::fromRecord(record, int(n.items.size()));
        if (const QString k = row.key(); !k.isEmpty()) {
            const int nth = Row::keyIsContent ? inPage[k]++ : 0;
            if (nth < shown.value(k))
                continue;
            if (!Row::keyIsContent)
                ++shown[k];
        }
        n.items << row;
    }
    n.served += page.served;
    n.total = page.total;
    // An empty further page ends the list even when the total says more: asking again would
    // only get the same empty answer.
    n.noMoreData = n.nextOffset() >= n.total || page.served == 0;
    if (n.items.size() > before || n.noMoreData)
        for (qsizetype i = 0; i < n.items.size(); ++i)
            n.items[i].isUiLast = i == n.items.size() - 1;
    return n;
}

/// The first page answered: it replaces the rows (an empty list when it was refused).
template <class Row> PagedList<Row> firstPageLoaded(const PagedList<Row> &s, const PageLoad &load) {
    if (load.generation != s.generation)
        return s;
    PagedList<Row> n = s;
    n.isInitRequesting = false;
    n.isLoadingMore = false;
    n.items.clear();
    n.served = 0;
    n.dropped = 0;
    n.total = 0;
    n.noMoreData = false;
    n.refreshEnds = s.refreshEnds + 1;
    return load.page ? append(n, *load.page) : n;
}

template <class Row> PagedList<Row> loadingMore(const PagedList<Row> &s, const bool &on) {
    PagedList<Row> n = s;
    n.isLoadingMore = on;
    return n;
}

/// A further page answered: its rows go after the loaded ones; a refused one changes nothing, so
/// the next pull-up asks for the same offset.
template <class Row> PagedList<Row> morePageLoaded(const PagedList<Row> &s, const PageLoad &load) {
    if (load.generation != s.generation)
        return s;
    PagedList<Row> n = s;
    n.isLoadingMore = false;
    return load.page ? append(n, *load.page) : n;
}

template <class Row> PagedList<Row> toggleDetail(const PagedList<Row> &s, const int &index) {
    if (index < 0 || index >= s.items.size())
        return s;
    PagedList<Row> n = s;
    n.items[index].showDetail = !n.items[index].showDetail;
    return n;
}

} // namespace Paging
