#pragma once

class Router;

/// The route table of the program: every screen and the path that reaches it.
namespace Routes {
/// Registers every page and route, and the not-found page.
void configureRoutes(Router &router);
} // namespace Routes
