// Shared set-up of the discovery tests: empty lists, view flag clear, no install log,
// and a scratch folder tree under C:\vtd.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "discovery/candidates.h"
#include "discovery/registry.h"
#include "support/fixtures.h"

// Scratch root: each test's tree lives under it and is removed before and after each test.
constexpr char kRoot[] = "C:\\vtd";

class DiscoveryTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_folders.Reset();
        // Both fields zeroed, so a view flag or value cursor from an earlier test does not carry
        // over.
        g_registry = {0, 0};
        // No log file means logging stays off unless a test writes the file first.
        DeleteFileA(kInstallLogPath);
        fixture::RemoveTree(kRoot);
        fixture::MakeDirs(kRoot);
    }
    void TearDown() override {
        DeleteFileA(kInstallLogPath);
        fixture::RemoveTree(kRoot);
        SetCurrentDirectoryA("C:\\");
    }
    static std::string Dir(const std::string& rel) {
        std::string path = std::string(kRoot) + "\\" + rel;
        fixture::MakeDirs(path);
        return path;
    }
    static std::vector<std::string> Candidates() {
        std::vector<std::string> out;
        // Entries with an empty path are skipped, so only stored folders are compared.
        for (const FolderEntry& e : g_folders.candidates)
            if (e.path[0]) out.push_back(fixture::U(e.path));
        return out;
    }
    static void Add(const std::string& text, const char* label = "test") {
        // lstrcpynW keeps at most 399 characters, and the capacity passed is the full 400, so
        // AddCandidate has room to append.
        wchar_t buf[400];
        lstrcpynW(buf, fixture::W(text).c_str(), 400);
        AddCandidate(buf, 400, fixture::W(label).c_str());
    }
};
