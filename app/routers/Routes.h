#pragma once

class Router;

/// The route table of the program.
namespace Routes {
/// Registers every page and route, and the not-found page.
void configureRoutes(Router &router);
} // namespace Routes
