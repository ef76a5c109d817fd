#pragma once

// Lines on every page of a printed reading, whatever the paper.
constexpr int LinesPerPage = 61;
