/*
 * Each test starts and ends with resources and templates cleared, so what it loads comes from
 * files it wrote itself and nothing is left for the next test.
 */
#pragma once
// Points the engine at a throw-away content folder for the length of a test.
#include <gtest/gtest.h>

#include "platform/core/Resources.h"
#include "platform/core/Templates.h"
#include "support/TempFolder.h"

namespace rl::test {

class ContentFixture : public ::testing::Test {
protected:
    void SetUp() override {
        SetContentFolder(content_.path());
        Resources::Clear();
        Templates::Clear();
    }
    void TearDown() override {
        Resources::Clear();
        Templates::Clear();
        SetContentFolder({});
    }
    // Paths go without folder or extension: "a/b" is written to resources/a/b.json under content_.
    void WriteResource(const std::string& path, const std::string& json) { content_.Write("resources/" + path + ".json", json); }
    void WriteTemplate(const std::string& path, const std::string& json) { content_.Write("templates/" + path + ".json", json); }
    void WriteScene(const std::string& name, const std::string& json) { content_.Write("scenes/" + name + ".json", json); }

    TempFolder content_;
};

}  // namespace rl::test
