// The data file of every record type on real files: the slot layout read back and, where the file
// can be changed, appended byte for byte.

#include "StoreTestSupport.h"

#include "store/DataFile.h"

namespace {

template <class T, std::uint32_t Slot> struct Kind
{
    using Record = T;
    static constexpr std::uint32_t slot = Slot;
};

template <class K> class RecordTypes : public StoreFixture
{
};

// The slot sizes of the tree files written by every version so far.
using AllKinds = ::testing::Types<Kind<PERSOON, 148>, Kind<GEBOORTE, 44>, Kind<HUWELIJK, 76>,
                                  Kind<OVERLIJDEN, 44>, Kind<BRON, 28>, Kind<FEIT, 68>, Kind<ARCHIVE, 32>,
                                  Kind<GROEP, 24>, Kind<Conditie<char16_t>, 176>, Kind<MyHeritageMatch, 128>,
                                  Kind<MyHeritageValueAdd, 32>, Kind<Conditie<char>, 112>,
                                  Kind<ARCHIVE_UNTIL_61, 32>, Kind<MyHeritageValueAddVersie6, 20>>;
TYPED_TEST_SUITE(RecordTypes, AllKinds);

TYPED_TEST(RecordTypes, ReadsEachSlotOfAFileWrittenByHand)
{
    using T = typename TypeParam::Record;
    const T a = Pattern<T>(1), b = Pattern<T>(60), c = Pattern<T>(130);
    const QString path = this->PutFile("t.qdt", Header(1) + Slot(0, a) + Slot(1, b) + Slot(0, c));

    DataFile<T> file(true);
    ASSERT_TRUE(file.Init(path, "Soort"));
    EXPECT_EQ(file.RecordSize(), TypeParam::slot);
    EXPECT_EQ(file.Count(), 3u);
    EXPECT_EQ(file.Size(), 20u + 3 * TypeParam::slot);

    struct Expect
    {
        std::uint32_t n;
        int code;
        const T* record;
    };
    for (const Expect& e : {Expect{0, objDataFile::LeesOk, &a}, Expect{1, objDataFile::LeesVerwijderd, &b},
                            Expect{2, objDataFile::LeesOk, &c}}) {
        T got = Pattern<T>(250);
        EXPECT_EQ(file.LeesRecordUitDataBestand(got, e.n), e.code) << e.n;
        EXPECT_EQ(BytesOf(got), BytesOf(*e.record)) << e.n;
    }
}

template <class K> class AppendableTypes : public StoreFixture
{
};

// The files that are made new and appended to (the sources file and the layouts
// of older trees are only read).
using AppendableKinds =
    ::testing::Types<Kind<PERSOON, 148>, Kind<GEBOORTE, 44>, Kind<HUWELIJK, 76>, Kind<OVERLIJDEN, 44>,
                     Kind<FEIT, 68>, Kind<ARCHIVE, 32>, Kind<GROEP, 24>, Kind<Conditie<char16_t>, 176>,
                     Kind<MyHeritageMatch, 128>, Kind<MyHeritageValueAdd, 32>>;
TYPED_TEST_SUITE(AppendableTypes, AppendableKinds);

TYPED_TEST(AppendableTypes, AppendsExactlyOneSlotPerRecord)
{
    using T = typename TypeParam::Record;
    {
        const QString path = this->WorkPath("t.qdt");
        this->dir.MakeDir("bomen/werk");
        DataFile<T> file(true);
        ASSERT_TRUE(file.Create(path));
        EXPECT_EQ(ReadFileBytes(path), Header());
        ASSERT_TRUE(file.Init(path, "Soort"));
        const T a = Pattern<T>(3), b = Pattern<T>(90);
        ASSERT_TRUE(file.Append(a, true));
        EXPECT_EQ(ReadFileBytes(path), Header() + Slot(0, a));
        ASSERT_TRUE(file.Append(b, true));
        EXPECT_EQ(ReadFileBytes(path), Header() + Slot(0, a) + Slot(0, b));
        EXPECT_EQ(file.Count(), 2u);
        EXPECT_EQ(file.Size(), 20u + 2 * TypeParam::slot);
    }
}

} // namespace
