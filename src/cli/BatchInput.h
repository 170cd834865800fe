#pragma once
// The videos of one extract run: those named on the command line, then those
// of --list, narrowed by --shard to one machine's part. Bad values throw
// UsageError naming the option.

#include "cli/Arguments.h"

#include <string>
#include <vector>

namespace strovane::cli {

// One path per line of the file ("-": standard input); empty lines are
// skipped and a line's trailing carriage return is dropped.
std::vector<std::string> readVideoList(const std::string& path);

// Part k (from 1) of n equal parts, by position: the items from
// floor((k-1)·size/n) up to floor(k·size/n). The n parts cover every item
// once, in order, and differ in size by one at most.
std::vector<std::string> shardOf(const std::vector<std::string>& items, long long k, long long n);

// The videos given and listed, every part of them.
std::vector<std::string> listedInputs(const Arguments& args);
// This machine's part of them, as --shard says (all of them without it).
std::vector<std::string> shardInputs(const Arguments& args, const std::vector<std::string>& videos);

} // namespace strovane::cli
