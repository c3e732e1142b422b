/*
 * Checks when reference-counted objects die, through an object that counts its own destructions. A
 * new object starts with one reference; autorelease hands that reference to the shared pool, which
 * gives it up at the end of a director frame or when cleared by hand. The tests follow the count
 * through retained and dropped objects, repeated autoreleases, a drain that feeds itself, two-step
 * creation and the smart pointer.
 */
#include <gtest/gtest.h>

#include "engine/Node.h"
#include "engine/Ref.h"
#include "support/EngineFixture.h"

namespace eng {
namespace {

class RefTest : public test::EngineFixture {};

// The counter belongs to the test and must outlive the object, because the destructor writes to
// it. It may be null, in which case the death goes uncounted.
class Tracked : public Ref {
public:
    explicit Tracked(int* deaths = nullptr) : _deaths(deaths) {}
    ~Tracked() override {
        if (_deaths) ++*_deaths;
    }
    // The counter is stored even when the result is false, so that the deletion after a failed
    // creation is counted too.
    bool init(bool ok, int* deaths) {
        _deaths = deaths;
        return ok;
    }

private:
    int* _deaths;
};

TEST_F(RefTest, AutoreleasedObjectLivesUntilTheEndOfTheFrame) {
    int deaths = 0;
    auto* kept = new Tracked(&deaths);
    kept->autorelease();
    // This object has two references and the pool gives up one of them, so it survives the frame
    // with a count of 1. The other one has only the pool's and dies.
    kept->retain();
    auto* dropped = new Tracked(&deaths);
    dropped->autorelease();
    EXPECT_TRUE(AutoreleasePool::getInstance()->contains(dropped));
    EXPECT_EQ(dropped->getReferenceCount(), 1u);
    director()->step(1.f / 60);
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    EXPECT_EQ(AutoreleasePool::getInstance()->size(), 0u);
    kept->release();
    EXPECT_EQ(deaths, 2);
}

TEST_F(RefTest, ObjectAutoreleasedTwiceIsReleasedTwice) {
    int deaths = 0;
    auto* t = new Tracked(&deaths);
    t->retain();
    t->autorelease();
    // Each call adds an entry of its own. The count of 2 meets two releases in one clear, so the
    // object dies exactly once.
    t->autorelease();
    AutoreleasePool::getInstance()->clear();
    EXPECT_EQ(deaths, 1);
}

TEST_F(RefTest, ObjectsAutoreleasedByDestructorsDuringTheDrainGoInTheSameDrain) {
    int deaths = 0;
    class Chain : public Ref {
    public:
        Chain(Tracked* next) : _next(next) {}
        // Runs while the pool is being cleared and adds to it. The clear must go on until the pool
        // is empty and must cope with its list growing under it.
        ~Chain() override { _next->autorelease(); }
        Tracked* _next;
    };
    auto* inner = new Tracked(&deaths);
    (new Chain(inner))->autorelease();
    AutoreleasePool::getInstance()->clear();
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(AutoreleasePool::getInstance()->size(), 0u);
}

TEST_F(RefTest, TwoStepCreationAutoreleasesOnSuccessAndDeletesOnFailure) {
    int deaths = 0;
    Tracked* ok = createRef<Tracked>(true, &deaths);
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(AutoreleasePool::getInstance()->contains(ok));
    // A failed init deletes the object at once and not through the pool: deaths is 1 before the
    // pool is cleared, and the successful object follows only with the clear.
    EXPECT_EQ(createRef<Tracked>(false, &deaths), nullptr);
    EXPECT_EQ(deaths, 1);
    AutoreleasePool::getInstance()->clear();
    EXPECT_EQ(deaths, 2);
}

TEST_F(RefTest, RefPtrHoldsOneReference) {
    int deaths = 0;
    auto* t = new Tracked(&deaths);
    {
        RefPtr<Tracked> a(t);
        t->release();  // the creation reference
        EXPECT_EQ(t->getReferenceCount(), 1u);
        RefPtr<Tracked> b = a;
        EXPECT_EQ(t->getReferenceCount(), 2u);
        // A move hands the reference over, so the count stays at 2 and the source becomes empty.
        RefPtr<Tracked> c = std::move(b);
        EXPECT_EQ(t->getReferenceCount(), 2u);
        EXPECT_FALSE(b);
        // Both sides already hold the same object, so the count must come out unchanged. At the
        // end of the block a and c give up the last two references.
        a = c;  // self-assignment through another holder
        EXPECT_EQ(t->getReferenceCount(), 2u);
    }
    EXPECT_EQ(deaths, 1);
}

}  // namespace
}  // namespace eng
