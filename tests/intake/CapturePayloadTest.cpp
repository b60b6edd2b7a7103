#include "intake/CapturePayload.h"

#include <gtest/gtest.h>

#include "Requests.h"
#include "intake/CaptureText.h"
#include "intake/RequestAddress.h"

using namespace Qt::StringLiterals;
using requests::encoded;
using requests::request;

namespace {

using Kind = CapturePayload::Kind;

struct DecodingCase {
  QString text;
  std::optional<QString> expected;
};

std::optional<QByteArray> utf8(const std::optional<QString>& text) {
  return text ? std::optional(text->toUtf8()) : std::nullopt;
}

TEST(CaptureText, PercentDecodingIsStrictUtf8) {
  const DecodingCase cases[] = {
      {u""_s, u""_s},
      {u"a%20b%C3%A9"_s, u"a bé"_s},
      {u"é%C3%a9+"_s, u"éé+"_s},
      {u"%EF%BB%BFa"_s, u"\uFEFFa"_s},
      {u"%F0%9F%98%80"_s, u"\U0001F600"_s},
      {u"100%"_s, std::nullopt},
      {u"%4"_s, std::nullopt},
      {u"%g0"_s, std::nullopt},
      {u"%0g"_s, std::nullopt},
      {u"%C3"_s, std::nullopt},
      {u"%C0%80"_s, std::nullopt},
      {u"%ED%A0%80"_s, std::nullopt},
      {u"%FF"_s, std::nullopt},
  };
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(CaptureText::percentDecoded(text), utf8(expected)) << text.toStdString();
}

TEST(CaptureText, Base64HasNoPlaceForAnythingElse) {
  const DecodingCase cases[] = {
      {u""_s, u""_s},
      {u"YQ=="_s, u"a"_s},
      {u"YWI="_s, u"ab"_s},
      {u"JUMzJUE5"_s, u"é"_s},
      {u"YQ"_s, std::nullopt},  // padding left off
      {u"YQ=="_s + u"YQ=="_s, std::nullopt},
      {u"Y Q="_s, std::nullopt},  // white space
      {u"YWI=\n"_s, std::nullopt},
      {u"YW-_"_s, std::nullopt},  // the alphabet of addresses
      {u"YWé="_s, std::nullopt},
      {u"YŁI="_s, std::nullopt},  // would be a letter of the alphabet if its high byte were lost
      {u"===="_s, std::nullopt},
      {u"/w=="_s, std::nullopt},  // a byte that is no UTF-8
      {u"JQ=="_s, std::nullopt},  // a lone percent sign
  };
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(CaptureText::decoded(text.toUtf8()), expected) << text.toStdString();
}

TEST(CapturePayload, TakesTheWholeRequestApart) {
  const QString frames = u"iframe::"_s + encoded(u"<p>1</p>"_s) + u"iframe::"_s;
  const auto payload = CapturePayload::decode(requests::fullRequest(
      u"corvxurls://example.com/a?b=1#c"_s, u"<p title=\"é\">%</p>"_s, u"p { }"_s, frames));
  EXPECT_EQ(payload.kind, Kind::Page);
  EXPECT_EQ(payload.address, QUrl(u"https://example.com/a?b=1#c"_s));
  EXPECT_EQ(payload.page, u"<p title=\"é\">%</p>"_s);
  EXPECT_EQ(payload.styles, u"p { }"_s);
  EXPECT_EQ(payload.frames, frames);
  EXPECT_FALSE(payload.isFromOldBookmarklet());
}

struct PartsCase {
  const char* name;
  QString data;
  std::optional<QString> page, styles, frames;
  bool old;
};

TEST(CapturePayload, BrokenAndMissingPartsDegradeOneByOne) {
  const QString page = encoded(u"P"_s);
  const QString styles = u"corvxstyles::"_s + encoded(u"S"_s);
  const std::optional<QString> none;
  const PartsCase cases[] = {
      {"page only", page, u"P"_s, none, none, true},
      {"page and styles", page + styles, u"P"_s, u"S"_s, none, true},
      {"frames present but empty", page + styles + u"iframes::"_s, u"P"_s, u"S"_s, u""_s, false},
      {"frames without styles belong to the page", page + u"iframes::"_s, none, none, none, true},
      {"empty page", styles + u"iframes::"_s, u""_s, u"S"_s, u""_s, false},
      {"broken page", u"!"_s + styles + u"iframes::"_s, none, u"S"_s, u""_s, false},
      {"broken styles", page + u"corvxstyles::*iframes::"_s, u"P"_s, none, u""_s, true},
      {"second styles marker ends the styles", page + styles + u"iframes::xcorvxstyles::y"_s,
       u"P"_s, u"S"_s, u"x"_s, false},
      {"second frames marker ends the frames", page + styles + u"iframes::xiframes::y"_s, u"P"_s,
       u"S"_s, u"x"_s, false},
  };
  for (const PartsCase& parts : cases) {
    SCOPED_TRACE(parts.name);
    const auto payload = CapturePayload::decode(request(u"corvxurl://a.example/"_s, parts.data));
    EXPECT_EQ(payload.kind, Kind::Page);
    EXPECT_EQ(payload.page, parts.page);
    EXPECT_EQ(payload.styles, parts.styles);
    EXPECT_EQ(payload.frames, parts.frames);
    EXPECT_EQ(payload.isFromOldBookmarklet(), parts.old);
  }
}

TEST(CapturePayload, BrokenTransportEncodingLosesAllPartsButNotTheAddress) {
  const auto payload = CapturePayload::decode(u"corvxurl://a.example/corvxdata::UA==%"_s);
  EXPECT_EQ(payload.kind, Kind::Page);
  EXPECT_EQ(payload.address, QUrl(u"http://a.example/"_s));
  EXPECT_FALSE(payload.page || payload.styles || payload.frames);
}

TEST(CapturePayload, WhatFollowsASecondDataMarkerIsIgnored) {
  const auto payload =
      CapturePayload::decode(u"corvxurl://a.example/corvxdata::UA%3D%3Dcorvxdata::%%%"_s);
  EXPECT_EQ(payload.page, u"P"_s);
}

TEST(CapturePayload, SchemesAreReplacedWhereverTheyStand) {
  EXPECT_EQ(CapturePayload::decode(u"corvxurl://a.example/?u=corvxurl://b.example"_s).address,
            QUrl(u"http://a.example/?u=http://b.example"_s));
  EXPECT_EQ(CapturePayload::decode(u"corvxurls://a.example/?u=corvxurl://b"_s).address,
            QUrl(u"https://a.example/?u=corvxurl://b"_s));
  EXPECT_EQ(CapturePayload::decode(u"http://a.example/"_s).kind, Kind::DirectAddress);
  EXPECT_EQ(CapturePayload::decode(u"favorites://corvxdata::UA=="_s).kind, Kind::Ignored);
}

TEST(RequestAddress, OnlyWebAddressesComeIn) {
  const char* const refused[] = {"",
                                 "file:///etc/passwd",
                                 "FILE:///etc/passwd",
                                 "/etc/passwd",
                                 "//host/share",
                                 "view-source:file:///etc/passwd",
                                 "data:text/html,hello",
                                 "javascript:alert(1)",
                                 "chrome://settings",
                                 "http://",
                                 "http:///path",
                                 "http://a.example/\nx",
                                 "http://a.example/a b",
                                 "http://a.example/\"><b>",
                                 "http://[::1",
                                 "http://a.example:99999/"};
  for (const char* text : refused)
    EXPECT_EQ(requestAddress(QString::fromUtf8(text)), std::nullopt) << text;
  EXPECT_EQ(requestAddress(u"http://a.example/\u202Egnp.exe"_s), std::nullopt) << "bidi override";
  EXPECT_EQ(requestAddress(u"http://a.example/"_s + QString(70'000, u'a')), std::nullopt);

  EXPECT_TRUE(requestAddress(u"https://münchen.example/ä?q=a|b&c={d}"_s));
  EXPECT_TRUE(requestAddress(u"http://[::1]:8080/"_s));
  EXPECT_EQ(requestAddress(u"https://name:secret@a.example/x"_s), QUrl(u"https://a.example/x"_s));
}

}  // namespace
