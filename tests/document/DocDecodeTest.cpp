// The document reader when the system lacks the code page of a file without byte-order mark.

#include "DocFileTestUtil.h"

#include "CodePage.h"
#include "Errors.h"

TEST_F(DocFileTest, MissingCodePageConverterFailsTheReadInsteadOfAnEmptyDocument)
{
    struct Restore {
        ~Restore() { OverrideConverterName(TextEncoding::CP932, {}); }
    } restore;
    const QString path = Path(QStringLiteral("old.MTD"));
    WriteBytes(path, EncodeWith(QStringLiteral("[Fragment]\r\n>TXT\r\nTX=\"古い\"\r\n<\r\n"), TextEncoding::CP932));
    OverrideConverterName(TextEncoding::CP932, "NO-SUCH-CODE-PAGE");
    auto doc = NewDoc();
    EXPECT_THROW(doc->LoadFromFile(path, false), EMindtesError);
    EXPECT_EQ(doc->Frags->Count(), 0);
    EXPECT_FALSE(doc->Modified);
    // The same file reads once the converter is there.
    OverrideConverterName(TextEncoding::CP932, {});
    auto again = NewDoc();
    EXPECT_EQ(again->LoadFromFile(path, false), 1);
    EXPECT_EQ(again->Frags->at(0)->TX, QStringLiteral("古い"));
}
