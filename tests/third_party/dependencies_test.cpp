// The third-party libraries both builds use link and work.
#include <json/json.h>
#include <rapidxml/rapidxml.hpp>

#include <gtest/gtest.h>

#include <clocale>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

TEST(DependenciesTest, JsonCppParsesAnArray) {
  Json::Value root;
  Json::Reader reader;
  ASSERT_TRUE(reader.parse("{\"hosts\":[{\"name\":\"a\",\"ip\":\"1.2.3.4\"}]}", root));
  ASSERT_TRUE(root["hosts"].isArray());
  EXPECT_EQ("1.2.3.4", root["hosts"][0]["ip"].asString());
}

// Numbers as both JSON readers take them: the mingw build's JsonCpp reads them without a stream,
// and must judge them as the stream did.
struct NumberCase {
  const char* text;
  bool accepted;
  double value;
};

const NumberCase kNumberCases[] = {
    {"1.5", true, 1.5},
    {"-2.5e3", true, -2500.0},
    {"7E-2", true, 0.07},
    {"1.", true, 1.0},
    {"123456789012345678901234", true, 123456789012345678901234.0},
    {"1e-400", true, 0.0},  // below the range: taken as zero, as a stream takes it
    {"1e400", false, 0.0},  // beyond the range of double: not a number
    {"-1e400", false, 0.0},
    {"1e", false, 0.0},
    {"2.5e+", false, 0.0},
};

void ExpectNumbersRead(const char* locale_note) {
  for (const NumberCase& number : kNumberCases) {
    SCOPED_TRACE(std::string(number.text) + locale_note);
    const std::string document = std::string("[") + number.text + "]";
    Json::Value old_root;
    Json::Reader old_reader;
    EXPECT_EQ(number.accepted, old_reader.parse(document, old_root));
    Json::Value root;
    std::string errors;
    const std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    EXPECT_EQ(number.accepted,
              reader->parse(document.data(), document.data() + document.size(), &root, &errors));
    if (number.accepted) {
      EXPECT_DOUBLE_EQ(number.value, old_root[0].asDouble());
      EXPECT_DOUBLE_EQ(number.value, root[0].asDouble());
    } else {
      EXPECT_NE(std::string::npos, old_reader.getFormattedErrorMessages().find("is not a number"));
      EXPECT_NE(std::string::npos, errors.find("is not a number"));
    }
  }
}

TEST(DependenciesTest, JsonCppReadsNumbers) { ExpectNumbersRead(""); }

// A host may set a C locale whose decimal point is a comma; JSON's point stays a point.
TEST(DependenciesTest, JsonCppReadsNumbersUnderACommaLocale) {
  const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
  const char* const candidates[] = {"German_Germany.1252", "de_DE.UTF-8", "de_DE", "fr_FR.UTF-8"};
  const char* comma_locale = nullptr;
  for (const char* candidate : candidates) {
    if (std::setlocale(LC_NUMERIC, candidate) != nullptr &&
        *std::localeconv()->decimal_point == ',') {
      comma_locale = candidate;
      break;
    }
  }
  if (comma_locale == nullptr) {
    std::setlocale(LC_NUMERIC, saved.c_str());
    GTEST_SKIP() << "no C locale with a decimal comma on this system";
  }
  ExpectNumbersRead(" under a decimal comma");
  std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(DependenciesTest, JsonCppValueRefusesAConversionWithItsMessage) {
  try {
    Json::Value(Json::arrayValue).asString();
    FAIL() << "an array converted to a string";
  } catch (const Json::LogicError& error) {
    EXPECT_STREQ("Type is not convertible to string", error.what());
  }
}

// The stream functions, kept apart from the reader and the values in the mingw build, still work.
TEST(DependenciesTest, JsonCppReadsAndWritesStreams) {
  std::istringstream input("{\"a\": [1, 2.5, \"x\"]}");
  Json::Value root;
  input >> root;
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  EXPECT_EQ("{\"a\":[1,2.5,\"x\"]}", Json::writeString(builder, root));
  Json::Value object(Json::objectValue);
  object["a"] = 1;
  EXPECT_EQ("{\n\t\"a\" : 1\n}\n", object.toStyledString());
}

TEST(DependenciesTest, RapidXmlParsesAttributes) {
  std::string text = "<Log><Global LogLevel=\"-1\"/></Log>";
  std::vector<char> buffer(text.begin(), text.end());
  buffer.push_back('\0');
  rapidxml::xml_document<> doc;
  doc.parse<0>(buffer.data());
  rapidxml::xml_node<>* global = doc.first_node("Log")->first_node("Global");
  ASSERT_NE(nullptr, global);
  EXPECT_STREQ("-1", global->first_attribute("LogLevel")->value());
}

}  // namespace
