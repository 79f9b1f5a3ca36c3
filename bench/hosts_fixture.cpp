/*
 * Builds the benchmark hosts file and, in the same pass, the file a repair should leave, from a
 * fixed seed so that every run gives the same bytes. A local lambda appends each header or body
 * line to both strings, prefixing '#' in the commented copy when the line is active. Pin lines are
 * appended to both copies unchanged. Body names come from Name, which draws words, domains and
 * top-level domains from a small generator and pads them toward the byte target. The pins are also
 * gathered as a JSON array for the settings value.
 */
#include "hosts_fixture.h"

#include <cstdint>
#include <cstdio>

namespace bench {
namespace {

const char* const kWords[] = {"ads", "track", "metrics", "pixel", "beacon", "cdn", "stats", "click", "banner", "promo",
                              "telemetry", "count", "log", "img", "serve", "sync", "match", "rtb", "bid", "media"};
const char* const kDomains[] = {"adnet", "clickstream", "trackhub", "statbox", "pixelfarm", "promoline",
                                "bannerworks", "mediasync", "adcloud", "metricsio"};
const char* const kTlds[] = {"com", "net", "org", "io", "biz", "info", "de", "ru", "cn", "co.uk"};
// Non-ASCII labels as they occur in such lists (UTF-8).
const char* const kForeign[] = {"werbung-b\xC3\xBC" "cher", "\xE5\xB9\xBF\xE5\x91\x8A", "r\xC3\xA9" "clame",
                                "\xD1\x80\xD0\xB5\xD0\xBA\xD0\xBB\xD0\xB0\xD0\xBC\xD0\xB0"};

// A linear congruential generator with a fixed seed, so every run draws the same sequence; Next
// drops the low 8 bits, whose periods are shortest in a power-of-two modulus.
struct Random {
  std::uint32_t state = 12345;
  std::uint32_t Next() {
    state = state * 1103515245u + 12345u;
    return state >> 8;
  }
};

std::string Name(Random& random, std::size_t index, std::size_t padding) {
  std::string name = kWords[random.Next() % 20];
  // The index in base 36 keeps every name apart.
  std::string digits;
  // Digits are built most significant first; for example, index 75 gives 75 % 36 = 3, then 75 / 36
  // = 2, so the digits are "23".
  do {
    digits.insert(digits.begin(), "0123456789abcdefghijklmnopqrstuvwxyz"[index % 36]);
    index /= 36;
  } while (index != 0);
  name += digits;
  // The padding is one random letter repeated padding times.
  name.append(padding, static_cast<char>('a' + random.Next() % 26));
  name += '.';
  // About one name in 50 takes a non-ASCII label.
  if (random.Next() % 50 == 0) {
    name += kForeign[random.Next() % 4];
  } else {
    name += kDomains[random.Next() % 10];
  }
  name += '.';
  name += kTlds[random.Next() % 10];
  return name;
}

}  // namespace

HostsFixture MakeHostsFixture(std::size_t lineCount, std::size_t targetBytes, std::size_t pinCount) {
  HostsFixture fixture;
  const char* const header[] = {
      "# Title: Unified blocking list",
      "# Merged from several public sources; see the project page for details.",
      "# Last updated: 2026-12-01",
      "#",
      "# Entries: many",
      "# ===============================================================",
      "",
      "127.0.0.1 localhost",
      "127.0.0.1 localhost.localdomain",
      "127.0.0.1 local",
      "255.255.255.255 broadcasthost",
      "::1 localhost",
      "fe80::1%lo0 localhost",
      "0.0.0.0 0.0.0.0",
      "",
      "# Start of the list",
  };
  std::string& out = fixture.bytes;
  std::string& commented = fixture.commented;
  out = "\xEF\xBB\xBF";
  commented = out;
  // Each line counts toward lineCount, blank and comment lines included.
  auto add = [&](const std::string& line, bool active) {
    out += line;
    out += "\r\n";
    if (active) commented += '#';
    commented += line;
    commented += "\r\n";
    ++fixture.lineCount;
  };
  for (const char* line : header) {
    const std::string text = line;
    add(text, !text.empty() && text[0] != '#' && text != "127.0.0.1 localhost");
  }
  Random random;
  fixture.pinsJson = "[";
  // lineCount must be at least the 16 header lines, since body is unsigned.
  const std::size_t body = lineCount - fixture.lineCount;
  // Names are padded so that the file comes out at about targetBytes.
  const std::size_t averageWithoutPadding = 34;
  const std::size_t perLine = targetBytes / lineCount;
  // With 300,000 lines and 10,000,000 bytes, perLine is 33, which is below 34, so the padding is
  // 0.
  const std::size_t padding = perLine > averageWithoutPadding ? perLine - averageWithoutPadding : 0;
  // With 299,984 body lines and 300 pins, pinEvery is 999, so pin 0 lands at i = 499 and pin 1 at
  // i = 1,498.
  const std::size_t pinEvery = pinCount == 0 ? 0 : body / pinCount;
  for (std::size_t i = 0; i < body; ++i) {
    // The i / pinEvery < pinCount test keeps the remainder lines past 300 × 999 from adding extra
    // pins.
    if (pinEvery != 0 && i % pinEvery == pinEvery / 2 && i / pinEvery < pinCount) {
      const std::size_t pin = i / pinEvery;
      char address[32];
      // For example, pin 300 gives 10.0.1.44.
      std::snprintf(address, sizeof address, "10.%u.%u.%u", static_cast<unsigned>(pin / 65536 % 256),
                    static_cast<unsigned>(pin / 256 % 256), static_cast<unsigned>(pin % 256));
      const std::string name = "update" + std::to_string(pin) + ".suite-cloud.com";
      // The array starts as "[" alone, of size 1, so a comma goes before every entry but the
      // first.
      if (fixture.pinsJson.size() > 1) fixture.pinsJson += ',';
      fixture.pinsJson += "{\"name\":\"" + name + "\",\"ip\":\"" + address + "\"}";
      // Pins are acceptable as they stand: a repair leaves them.
      out += std::string(address) + " " + name + "\r\n";
      commented += std::string(address) + " " + name + "\r\n";
      ++fixture.lineCount;
      // A pin line bypasses add, so it gets no '#'; its index i is never used for a name.
      continue;
    }
    const std::string name = Name(random, i, padding);
    if (random.Next() % 10 < 2) {
      add("127.0.0.1\t" + name + "  # tracker", true);
    } else {
      add("0.0.0.0 " + name, true);
    }
  }
  fixture.pinsJson += "]";
  return fixture;
}

}  // namespace bench
