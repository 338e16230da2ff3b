import pytest

from harness import Desktop, Driver


@pytest.fixture
def desktop():
    d = Desktop()
    yield d
    d.close()


@pytest.fixture
def app(desktop):
    driver = Driver(desktop)
    driver.wait_ready("main")
    yield driver
    driver.close()
