// The third-party libraries both builds use link and work.
#include <json/json.h>
#include <rapidxml/rapidxml.hpp>

#include <gtest/gtest.h>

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
