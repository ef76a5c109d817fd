#pragma once

// How long one exchange with the CUPS scheduler may go unanswered before it is given up: the
// module's connection keeps to it, and the program's own watch on a job and its words to the
// user count on it.
inline constexpr int SchedulerAnswerSeconds = 5;
