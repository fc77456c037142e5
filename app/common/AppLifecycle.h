#pragma once

/// Application state reported with Lifecycle::didChangeAppLifecycleState.
enum class AppLifecycleState { resumed, inactive, paused, detached };
