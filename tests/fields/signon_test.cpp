/*
 * Tests the sign-on text field and its editing box. The field holds up to 59 bytes, read up to the
 * first zero; writing fills the rest of the field and the byte after it with zeros and leaves the
 * message colour alone. For the box, CR LF becomes one line break, a lone CR or LF a visible
 * symbol, and each other byte the character of the same code. memoTextLength counts the bytes a
 * box text will take, a break as two, and cutMemoText cuts a paste to the room left.
 */
#include "fields/signon.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "image/imageops.h"
#include "support/biosbuilder.h"

using namespace sorvane;
using namespace sorvane::test;

namespace {

Bytes bytesOf(const ByteStore& image) { return Bytes(image.bytes().begin(), image.bytes().end()); }

}  // namespace

TEST(SignOn, ReadsUpToTheFirstZeroByte)
{
    // Byte signonPos + 8 stays zero, so the X at + 9 is never read.
    const ByteStore image = BiosBuilder().text(signonPos, "ABC\r\nDEF").at(signonPos + 9, {'X'}).store();
    EXPECT_EQ(readSignOnText(image), "ABC\r\nDEF");
    EXPECT_EQ(memoTextFromSignOn(*readSignOnText(image)), u"ABC\nDEF");
    EXPECT_EQ(memoTextLength(u"ABC\nDEF"), 8);
}

TEST(SignOn, AFullFieldReadsAllFiftyNineBytes)
{
    const std::string full(59, 'x');
    // No zero byte ends this text, yet reading stops after the field's 59 bytes.
    const ByteStore image = BiosBuilder().text(signonPos, full + "yz").store();
    EXPECT_EQ(readSignOnText(image), full);
}

TEST(SignOn, WriteClearsTheFieldAndTheByteAfterItButNotTheColour)
{
    ByteStore image = BiosBuilder().text(signonPos, std::string(60, 'q')).at(msgColorPos, {0x07}).store();
    writeSignOnText(image, "Hi\r\n");
    EXPECT_EQ(readChars(image, signonPos, 4), "Hi\r\n");
    for (Pos p = signonPos + 4; p <= signonPos + signonLen; ++p)
        ASSERT_EQ(image.readByte(p), 0) << p;
    EXPECT_EQ(image.readByte(msgColorPos), 0x07);

    writeSignOnText(image, std::string(59, 'z'));
    EXPECT_EQ(readSignOnText(image), std::string(59, 'z'));
    EXPECT_EQ(image.readByte(signonPos + signonLen), 0);

    writeSignOnText(image, "");
    for (Pos p = signonPos; p < signonPos + signOnClearLen; ++p)
        ASSERT_EQ(image.readByte(p), 0) << p;
    EXPECT_EQ(image.readByte(msgColorPos), 0x07);
}

TEST(SignOn, BadTextsAndShortImagesWriteNothing)
{
    ByteStore image = BiosBuilder().text(signonPos, "keep").store();
    const Bytes before = bytesOf(image);
    // 60 bytes are too long, and an embedded zero would end the text early; both throw before any
    // byte changes.
    EXPECT_THROW(writeSignOnText(image, std::string(60, 'a')), std::length_error);
    EXPECT_THROW(writeSignOnText(image, std::string("a\0b", 3)), std::invalid_argument);
    EXPECT_EQ(bytesOf(image), before);

    // A 571-byte image ends before the byte after the field, so the field counts as outside it;
    // 572 bytes are enough to read.
    ByteStore shortImage = BiosBuilder(571).text(signonPos, "short").store();
    const Bytes shortBefore = bytesOf(shortImage);
    EXPECT_FALSE(signOnFieldInside(shortImage));
    EXPECT_FALSE(readSignOnText(shortImage).has_value());
    EXPECT_THROW(writeSignOnText(shortImage, "x"), std::out_of_range);
    EXPECT_EQ(bytesOf(shortImage), shortBefore);
    EXPECT_TRUE(readSignOnText(BiosBuilder(572).store()).has_value());
}

TEST(SignOnMemo, EveryByteRoundTrips)
{
    // All 255 non-zero byte values, in lines, with lone CRs and LFs among them.
    for (int first = 1; first < 256; first += 50) {
        std::string stored;
        // first takes 1, 51, ... 251, so the last chunk stops at 255 and holds only five bytes.
        for (int b = first; b < first + 50 && b < 256; ++b)
            stored += static_cast<char>(b);
        // The tail mixes CR LF, a lone CR, CR LF and a lone LF, so every break form is
        // round-tripped.
        stored += "\r\n\r\r\n\n";
        const std::u16string memo = memoTextFromSignOn(stored);
        EXPECT_EQ(signOnFromMemoText(memo), stored);
        EXPECT_EQ(memoTextLength(memo), static_cast<int>(stored.size()));
    }
    EXPECT_EQ(memoTextFromSignOn("a\rb\nc\r\n"), u"a\u240Db\u240Ac\n");
    // Bytes 0xE9, 0xA0 and 0xFF become the characters with those same codes.
    EXPECT_EQ(memoTextFromSignOn("\xE9\xA0\xFF"), u"\u00E9\u00A0\u00FF");
}

TEST(SignOnMemo, CharactersWithoutAOneByteCodeCannotBeWritten)
{
    // Characters with codes up to 0xFF map back to their byte; the euro sign, U+0100 and zero do
    // not, and one such character makes the whole text unwritable.
    EXPECT_EQ(byteFromMemoChar(u'\u00FC'), 0xFC);
    EXPECT_FALSE(byteFromMemoChar(u'\u20AC').has_value());  // the euro sign
    EXPECT_FALSE(byteFromMemoChar(u'\u0100').has_value());
    EXPECT_FALSE(byteFromMemoChar(u'\0').has_value());
    EXPECT_FALSE(signOnFromMemoText(u"price 5\u20AC").has_value());
    EXPECT_EQ(signOnFromMemoText(u"a\nb\n"), "a\r\nb\r\n");
}

TEST(SignOnMemo, PastesAreCutToTheRoomLeft)
{
    // Every break form, including U+2028 and U+2029, becomes a single newline.
    EXPECT_EQ(normalizeLineBreaks(u"a\r\nb\rc\nd\u2028e\u2029f"), u"a\nb\nc\nd\ne\nf");
    EXPECT_EQ(cutMemoText(u"abcdef", 4), u"abcd");
    EXPECT_EQ(cutMemoText(u"abc\ndef", 4), u"abc");  // the break needs two
    EXPECT_EQ(cutMemoText(u"abc\ndef", 5), u"abc\n");
    EXPECT_EQ(cutMemoText(u"abc", 0), u"");
    EXPECT_EQ(cutMemoText(u"ab", 10), u"ab");
    // Two line breaks and 55 letters fill the field.
    EXPECT_EQ(memoTextLength(u"\n\n" + std::u16string(55, u'x')), 59);
}
