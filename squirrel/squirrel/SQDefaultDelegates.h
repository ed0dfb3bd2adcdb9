// The methods every value of a type answers to (`len`, `tostring`, `append` ...), one table per type.
#pragma once

struct SQSharedState;

void sqCreateDefaultDelegates(SQSharedState* ss);
