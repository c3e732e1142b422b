// The paging of the hall's paged lists: the first page when the list is (re)started, the next page
// when the list reports that it was scrolled to its bottom, no request while one is outstanding,
// none past the last page. The owner sends the requests (the sender is given) and hands every
// answer of its list command to accept() before anything else: an answer applies only while that
// page of the current opening (the last restart or reset) is out, once. The link answers in the
// order it was asked, so each answer is matched to the oldest request of its page (and of its list,
// where one command serves several lists) still in the air; a request unanswered for 10 s when the
// next one goes out counts as lost.
#pragma once

#include <deque>
#include <functional>

namespace eng::ui {
class ListView;
class Widget;
}  // namespace eng::ui

class PagedList {
public:
    using Request = std::function<void(int page)>;
    static constexpr double kLostAfterSeconds = 10.0;

    // The list whose bottom asks for the next page, and the request sender.
    void attach(eng::ui::ListView* list, Request request);
    // Which of the lists sharing one command the requests from now on are for (0 by default).
    void setListKey(long long key) { m_key = key; }
    eng::ui::ListView* getList() const { return m_list; }
    // A new opening: empties the list and asks for page 1.
    void restart();
    // The list reached its bottom: the next page when none is outstanding and one is left.
    bool next();
    // True when the page is the one asked for last.
    bool expects(int page) const { return page == m_page; }
    // An answer for that page (of that list) came in: true when it is the page out for the current
    // opening, not answered yet; false drops it (an earlier opening's, a second one, one never asked
    // for).
    bool accept(int page, long long key = 0);
    // An accepted answer was shown: page 1 scrolls the list to its top, the page count is kept, the
    // request is no longer outstanding.
    void answered(int page, int pageCount);
    // A new opening without a request (the owner starts over elsewhere); answers in the air drop.
    void reset(int page, int pageCount);

    int page() const { return m_page; }
    int pageCount() const { return m_pageCount; }
    bool loading() const { return m_loading; }

    // A row template taken out of its layout and made the list's item model, with that margin
    // between items (false when either is missing).
    static bool useTemplate(eng::ui::ListView* list, eng::ui::Widget* model, float margin);

private:
    struct Asked {
        unsigned opening;
        long long key;
        int page;
        double sentAt;
    };
    void send(int page);

    eng::ui::ListView* m_list = nullptr;
    Request m_request;
    int m_page = 0;
    int m_pageCount = 0;
    bool m_loading = false;
    unsigned m_opening = 0;
    long long m_key = 0;
    std::deque<Asked> m_inAir;
};
