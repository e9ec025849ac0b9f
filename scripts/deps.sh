#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing.
#   scripts/deps.sh play   only what building the programs needs (scripts/play.sh)
#   scripts/deps.sh fuzz   also clang 16 (the first whose C++20 library
#                          support covers std::source_location) with its
#                          libFuzzer and sanitizer runtimes
# chromium is for the tests only: they render the web pages in it; binkd
# carries league packets between two BBSes in the league test; the telnet
# server of inetutils-telnetd serves the door to a telnet client in the
# telnetd test, as the README tells a sysop to set it up (its package leaves
# its inetd line off).
set -euo pipefail
needed=(cmake ninja-build g++ libgtest-dev libgmock-dev libssl-dev libsodium-dev pkg-config tmux faketime chromium python3
        telnet socat binkd inetutils-telnetd)
[ "${1:-}" = play ] && needed=(cmake ninja-build g++ libgtest-dev libssl-dev libsodium-dev pkg-config)
[ "${1:-}" = fuzz ] && needed+=(clang-16 libclang-rt-16-dev)
missing=()
for p in "${needed[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
  # The tests start binkd themselves on their own ports: a binkd installed
  # here only for them is not left running as a service.
  if [[ " ${missing[*]} " == *" binkd "* ]] && command -v systemctl >/dev/null 2>&1; then
    $sudo systemctl disable --now binkd >/dev/null 2>&1 || true
  fi
fi
