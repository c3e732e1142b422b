// The paging of the hall's paged lists: the first page when the list is (re)started, the next page
// when the list reports that it was scrolled to its bottom, no request while one is outstanding,
// none past the last page. The owner sends the requests (the sender is given) and hands every
// answer's page head in; an answer for a page other than the one asked for can be refused.
#pragma once

#include <functional>

namespace eng::ui {
class ListView;
}

class PagedList {
public:
    using Request = std::function<void(int page)>;

    // The list whose bottom asks for the next page, and the request sender.
    void attach(eng::ui::ListView* list, Request request);
    eng::ui::ListView* getList() const { return m_list; }
    // Empties the list and asks for page 1.
    void restart();
    // The list reached its bottom: the next page when none is outstanding and one is left.
    bool next();
    // True when an answer for that page is the one asked for.
    bool expects(int page) const { return page == m_page; }
    // An answer came in: page 1 scrolls the list to its top, the page count is kept, the request is
    // no longer outstanding.
    void answered(int page, int pageCount);
    // No list request in the air any more (the owner starts over elsewhere).
    void reset(int page, int pageCount);

    int page() const { return m_page; }
    int pageCount() const { return m_pageCount; }
    bool loading() const { return m_loading; }

private:
    eng::ui::ListView* m_list = nullptr;
    Request m_request;
    int m_page = 0;
    int m_pageCount = 0;
    bool m_loading = false;
};
